#include "ui/widgets/progressbarview.h"

#include "core/util/clock.h"
#include "ui/style/transparency.h"
#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/cooldownitem.h"
#include "ui/widgets/livetick.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quillmere {

namespace {

constexpr qreal trackRadius = 4;
// Room above and below the track for the fill's glow.
constexpr int glowMargin = 2;

// The rounded track and its fill; the owner holds the values.
class BarTrack final : public QWidget {
public:
    BarTrack(const ProgressBarView &bar, QWidget *parent)
        : QWidget(parent)
        , m_bar(bar) {
        setFixedHeight(ProgressBarView::trackHeight + 2 * glowMargin);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool reduce = reducesTransparency(*this);
        const QColor color = namedColor(m_bar.color(), palette());
        const QRectF track(0.5, glowMargin + 0.5, width() - 1.0,
                           ProgressBarView::trackHeight - 1.0);

        painter.setPen(QPen(tinted(color, TintRole::barTrack, reduce), 1.0));
        painter.setBrush(
            tinted(namedColor(NamedColor::gray, palette()), TintRole::barTrack, reduce));
        painter.drawRoundedRect(track, trackRadius, trackRadius);

        const double progress = ProgressBarView::progress(m_bar.current(), m_bar.maximum());
        const qreal fill = ProgressBarView::fillWidth(progress, track.width());
        if (fill <= 0)
            return;
        const QRectF filled(track.left(), track.top(), fill, track.height());
        // A soft glow: a few widening, fading outlines stand in for a blur of radius 2.
        const QColor glow = tinted(color, TintRole::barGlow, reduce);
        painter.setBrush(Qt::NoBrush);
        for (int step = 1; step <= 2; ++step) {
            QColor ring = glow;
            ring.setAlphaF(float(glow.alphaF() * (step == 1 ? 0.55 : 0.25)));
            painter.setPen(QPen(ring, 1.0));
            const qreal grow = step - 0.5;
            painter.drawRoundedRect(filled.adjusted(-grow, -grow, grow, grow), trackRadius + grow,
                                    trackRadius + grow);
        }
        QLinearGradient gradient(filled.topLeft(), filled.topRight());
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, tinted(color, TintRole::barFillEnd, reduce));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(filled, trackRadius, trackRadius);
    }

private:
    const ProgressBarView &m_bar;
};

} // namespace

double ProgressBarView::progress(qint64 current, qint64 maximum) {
    if (maximum <= 0)
        return 0.0;
    return std::min(1.0, double(current) / double(maximum));
}

qreal ProgressBarView::fillWidth(double progress, qreal trackWidth) {
    if (!(progress > 0) || trackWidth <= 0)
        return 0;
    return std::max(minimumFillWidth, trackWidth * std::min(progress, 1.0));
}

QString ProgressBarView::valueText(qint64 current, qint64 maximum) {
    return QString::number(current) + QLatin1Char('/') + QString::number(maximum);
}

QString ProgressBarView::accessibleDescriptionText(qint64 current, qint64 maximum) {
    return QString::number(current) + QStringLiteral(" of ") + QString::number(maximum);
}

qint64 ProgressBarView::secondsUntilFull(std::optional<qint64> fulltime, const QDateTime &fetchTime,
                                         const QDateTime &now) {
    if (!fulltime || *fulltime <= 0)
        return 0;
    const qint64 elapsed = fetchTime.isValid() && now.isValid() ? fetchTime.msecsTo(now) / 1000 : 0;
    const qint64 left = *fulltime - elapsed;
    return left < 1 ? 0 : left;
}

QString ProgressBarView::fullInText(qint64 secondsLeft) {
    if (secondsLeft <= 0)
        return {};
    return QStringLiteral("Full in ") + CooldownItem::formatTime(secondsLeft);
}

ProgressBarView::ProgressBarView(const QString &label, NamedColor color, const QString &icon,
                                 SharedTick &tick, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_color(color) {
    makeValueAccessible(*this, QAccessible::ProgressBar);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // 4 between the text and the track itself; the glow margin makes up the rest.
    column->setSpacing(4 - glowMargin);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    const QFont caption = quillmere::font(FontRole::caption);
    m_icon = new SymbolLabel(icon, caption.pixelSize(), color, this);
    row->addWidget(m_icon);
    m_name = new ThemedLabel(label, FontRole::caption, std::nullopt, this);
    m_name->setFontRole(FontRole::caption, QFont::Bold);
    row->addWidget(m_name);
    row->addStretch(1);
    m_value = new ThemedLabel(QString(), FontRole::caption, NamedColor::secondary, this);
    row->addWidget(m_value);
    column->addLayout(row);

    m_track = new BarTrack(*this, this);
    column->addWidget(m_track);

    m_fullIn = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, this);
    m_fullIn->setObjectName(label.toLower() + QStringLiteral("FullInLabel"));
    m_fullIn->hide();
    column->addWidget(m_fullIn);

    m_live = new LiveTick(*this, tick, [this](const QDateTime &now) { updateFullIn(now); });
    setValues(0, 0);
}

bool ProgressBarView::isTicking() const {
    return m_live->isSubscribed();
}

void ProgressBarView::setValues(qint64 current, qint64 maximum, std::optional<qint64> fulltime,
                                const QDateTime &fetchTime) {
    const bool valuesChanged = !m_initialised || current != m_current || maximum != m_maximum;
    m_current = current;
    m_maximum = maximum;
    m_fulltime = fulltime;
    m_fetchTime = fetchTime;
    if (valuesChanged) {
        const bool full = isFull(current, maximum);
        const QString text = valueText(current, maximum);
        m_value->setText(text);
        m_value->setColorRole(full ? m_color : NamedColor::secondary);
        m_value->setFontRole(FontRole::caption, full ? QFont::Bold : QFont::Normal);
        setAccessibleRange(*this, current, 0, maximum);
        setAccessibleValue(*this, text);
        setAccessibleDescription(accessibleDescriptionText(current, maximum));
        m_track->update();
        m_initialised = true;
    }
    updateFullIn(m_live->tick().clock().now());
}

void ProgressBarView::updateFullIn(const QDateTime &now) {
    const qint64 left =
        isFull(m_current, m_maximum) ? 0 : secondsUntilFull(m_fulltime, m_fetchTime, now);
    const QString text = fullInText(left);
    setTickingText(*m_fullIn, text);
    m_fullIn->setVisible(!text.isEmpty());
    m_live->setWanted(left > 0);
}

} // namespace quillmere
