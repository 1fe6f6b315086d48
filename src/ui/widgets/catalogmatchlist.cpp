#include "ui/widgets/catalogmatchlist.h"

#include "ui/style/theme.h"

#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace quillmere {

namespace {

constexpr int watchedRole = Qt::UserRole + 1;
constexpr int typeRole = Qt::UserRole + 2;
constexpr int rowPadding = 4;
constexpr int sidePadding = 6;

// Name on the left, type (or "Watched") on the right in the secondary colour; the highlighted
// row gets a green tint like the popular items' buttons.
class MatchDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QPalette &palette = option.palette;
        const bool current = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        if (current) {
            QColor fill = namedColor(NamedColor::green, palette);
            fill.setAlphaF(0.2f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        const QRect text = option.rect.adjusted(sidePadding, 0, -sidePadding, 0);
        const bool watched = index.data(watchedRole).toBool();
        const QString side = watched ? QStringLiteral("Watched") : index.data(typeRole).toString();
        const QFont sideFont = quillmere::font(FontRole::caption2);
        const int sideWidth = side.isEmpty() ? 0 : QFontMetrics(sideFont).horizontalAdvance(side);
        painter->setFont(sideFont);
        painter->setPen(namedColor(NamedColor::secondary, palette));
        painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, side);

        const QFont nameFont = quillmere::font(FontRole::caption);
        painter->setFont(nameFont);
        painter->setPen(namedColor(NamedColor::primary, palette));
        const QRect nameRect = text.adjusted(0, 0, -(sideWidth + (sideWidth ? 8 : 0)), 0);
        const QString name = QFontMetrics(nameFont).elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width());
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return {0, QFontMetrics(quillmere::font(FontRole::caption)).height() + 2 * rowPadding};
    }
};

} // namespace

CatalogMatchList::CatalogMatchList(QWidget *parent)
    : QListWidget(parent) {
    setItemDelegate(new MatchDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // The panel's own tint shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Matching items"));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int at = row(item);
        if (at >= 0 && at < m_matches.size())
            Q_EMIT chosen(m_matches.at(at));
    });
    // Enter on the focused list.
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int at = row(item);
        if (at >= 0 && at < m_matches.size() && hasFocus())
            Q_EMIT chosen(m_matches.at(at));
    });
    fitHeight();
}

QString CatalogMatchList::spokenName(const CatalogItem &item) {
    return item.name;
}

QString CatalogMatchList::spokenDescription(const CatalogItem &item, bool watched) {
    QString text = item.type.isEmpty() ? QString() : item.type + QStringLiteral(", ");
    text += QStringLiteral("item ") + QString::number(item.id);
    if (watched)
        text += QStringLiteral(", already watched");
    return text;
}

void CatalogMatchList::setMatches(const QList<CatalogItem> &matches, const QSet<qint64> &watched) {
    m_matches = matches;
    clear();
    for (const CatalogItem &match : matches) {
        auto *row = new QListWidgetItem(match.name, this);
        row->setData(typeRole, match.type);
        row->setData(Qt::AccessibleTextRole, spokenName(match));
    }
    setWatched(watched);
    if (count() > 0)
        setCurrentRow(0);
    fitHeight();
}

void CatalogMatchList::setWatched(const QSet<qint64> &watched) {
    for (int i = 0; i < count() && i < m_matches.size(); ++i) {
        const bool isWatched = watched.contains(m_matches.at(i).id);
        QListWidgetItem *row = item(i);
        row->setData(watchedRole, isWatched);
        row->setData(Qt::AccessibleDescriptionRole, spokenDescription(m_matches.at(i), isWatched));
        row->setToolTip(spokenDescription(m_matches.at(i), isWatched));
    }
}

void CatalogMatchList::moveCurrent(int step) {
    if (count() == 0)
        return;
    setCurrentRow(std::clamp(currentRow() + step, 0, count() - 1));
}

std::optional<CatalogItem> CatalogMatchList::currentMatch() const {
    const int at = currentRow();
    if (at < 0 || at >= m_matches.size())
        return std::nullopt;
    return m_matches.at(at);
}

int CatalogMatchList::rowHeight() const {
    return QFontMetrics(quillmere::font(FontRole::caption)).height() + 2 * rowPadding;
}

void CatalogMatchList::fitHeight() {
    setFixedHeight(rowHeight() * count());
    updateGeometry();
}

QSize CatalogMatchList::sizeHint() const {
    return {10, rowHeight() * count()};
}

QSize CatalogMatchList::minimumSizeHint() const {
    return {10, rowHeight() * count()};
}

void CatalogMatchList::changeEvent(QEvent *event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        fitHeight();
}

} // namespace quillmere
