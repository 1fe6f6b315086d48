#pragma once

#include "ui/screens/creditsinfo.h"
#include "ui/style/theme.h"

#include <QList>
#include <QPair>
#include <QWidget>

class QVBoxLayout;

namespace quillmere {

class RoundedPanel;
class SymbolButton;
class TornSite;
class UrlOpener;
struct ScreenContext;

// Who made the program, who helped, and the maker's faction and company; every name with a game
// identity opens its page in the preferred browser. Follows the reduce-transparency setting.
class CreditsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreditsScreen)
public:
    explicit CreditsScreen(const ScreenContext &context, CreditsInfo info = CreditsInfo::builtIn(),
                           QWidget *parent = nullptr);

    void openTornProfile(qint64 id);
    void openFaction(qint64 id);
    void openCompany(qint64 id);

Q_SIGNALS:
    // "Back to Settings" was pressed.
    void backRequested();

private:
    QWidget *buildCards();
    RoundedPanel *makeCard(const QString &objectName, const QString &symbol, NamedColor symbolColor,
                           NamedColor tint, const QString &heading, QVBoxLayout **body);
    SymbolButton *makeLink(const QString &objectName, const QString &name, QFont::Weight weight);

    UrlOpener &m_opener;
    const TornSite &m_site;
    CreditsInfo m_info;
};

} // namespace quillmere
