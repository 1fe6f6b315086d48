#pragma once

#include "ui/screens/creditsinfo.h"
#include "ui/style/theme.h"

#include <QList>
#include <QPair>
#include <QWidget>

class QVBoxLayout;

namespace quillmere {

class AppState;
class RoundedPanel;
class SymbolButton;
class UrlOpener;

// Who made the program, who helped, and the maker's faction and company; every name with a game
// identity opens its page in the preferred browser. Follows the reduce-transparency setting.
class CreditsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CreditsScreen)
public:
    CreditsScreen(AppState &state, UrlOpener &opener, CreditsInfo info = CreditsInfo::builtIn(),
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
    void applyReduceTransparency(bool on);

    AppState &m_state;
    UrlOpener &m_opener;
    CreditsInfo m_info;
    QList<QPair<RoundedPanel *, NamedColor>> m_cards;
};

} // namespace quillmere
