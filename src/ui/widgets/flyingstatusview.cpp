#include "ui/widgets/flyingstatusview.h"

#include "core/state/menubarlabel.h"
#include "ui/style/transparency.h"
#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/livetick.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillmere {

namespace {

constexpr qreal trackRadius = 4;

class FlightTrack final : public QWidget {
public:
    FlightTrack(const FlyingStatusView &card, QWidget *parent)
        : QWidget(parent)
        , m_card(card) {
        setFixedHeight(FlyingStatusView::trackHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("flightProgressWidget"));
        makeValueAccessible(*this, QAccessible::ProgressBar);
        setAccessibleName(QStringLiteral("Flight progress"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        painter.setBrush(tinted(namedColor(NamedColor::gray, palette()), TintRole::progressTrack,
                                reducesTransparency(*this)));
        painter.drawRoundedRect(track, trackRadius, trackRadius);
        const qreal width = track.width() * m_card.currentProgress();
        if (width <= 0)
            return;
        painter.setBrush(namedColor(NamedColor::blue, palette()));
        painter.drawRoundedRect(QRectF(track.left(), track.top(), width, track.height()),
                                trackRadius, trackRadius);
    }

private:
    const FlyingStatusView &m_card;
};

QVBoxLayout *titleColumn(ThemedLabel *&title, const QString &subtitle, QWidget *parent) {
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    title = new ThemedLabel(QString(), FontRole::headline, std::nullopt, parent);
    column->addWidget(title);
    column->addWidget(new ThemedLabel(subtitle, FontRole::caption, NamedColor::secondary, parent));
    return column;
}

} // namespace

QString FlyingStatusView::formatTime(qint64 seconds) {
    // The tray's own countdown form, except that a landed flight says so.
    return seconds <= 0 ? QStringLiteral("Arrived!") : formatShortTime(seconds);
}

double FlyingStatusView::progress(qint64 departed, qint64 timestamp, qint64 secondsRemaining) {
    const qint64 total = timestamp - departed;
    if (total < 1)
        return 0;
    const double elapsed = double(total) - double(secondsRemaining);
    return std::clamp(elapsed / double(total), 0.0, 1.0);
}

FlyingStatusView::FlyingStatusView(QWidget *parent)
    : RoundedPanel(parent) {
    setObjectName(QStringLiteral("flyingCardWidget"));
    setFill(ThemeFill::tint(NamedColor::blue, TintRole::softFill));
    setCornerRadius(12);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolLabel(QStringLiteral("airplane"),
                                      quillmere::font(FontRole::title2).pixelSize(),
                                      NamedColor::blue, this));
    header->addLayout(titleColumn(m_title, QStringLiteral("In transit..."), this));
    header->addStretch(1);
    column->addLayout(header);

    auto *progressColumn = new QVBoxLayout;
    progressColumn->setSpacing(8);
    auto *arriving = new QHBoxLayout;
    arriving->addWidget(new ThemedLabel(QStringLiteral("Arriving in:"), FontRole::subheadline,
                                        NamedColor::secondary, this));
    arriving->addStretch(1);
    m_countdown = new ThemedLabel(QString(), FontRole::title2, NamedColor::blue, this);
    m_countdown->setObjectName(QStringLiteral("flightCountdownLabel"));
    m_countdown->setFontRole(FontRole::title2, QFont::DemiBold);
    arriving->addWidget(m_countdown);
    progressColumn->addLayout(arriving);
    m_track = new FlightTrack(*this, this);
    progressColumn->addWidget(m_track);
    m_landsAt = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, this);
    m_landsAt->setObjectName(QStringLiteral("landsAtLabel"));
    progressColumn->addWidget(m_landsAt);
    column->addLayout(progressColumn);

    setFlight(QStringLiteral("Unknown"), 0, 0);
    setSecondsRemaining(0);
}

void FlyingStatusView::setFlight(const QString &destination, qint64 timestamp, qint64 departed) {
    const QString title = flyingToText(destination);
    m_title->setText(title);
    setAccessibleName(title);
    m_timestamp = timestamp;
    m_departed = departed;
    const QString landsAt = landsAtText(timestamp, locale());
    m_landsAt->setText(landsAt);
    m_landsAt->setVisible(!landsAt.isEmpty());
    updateProgress();
}

void FlyingStatusView::setSecondsRemaining(qint64 seconds) {
    m_seconds = seconds;
    const QString text = formatTime(seconds);
    setTickingText(*m_countdown, text);
    updateProgress();
}

void FlyingStatusView::updateProgress() {
    const double p = progress(m_departed, m_timestamp, m_seconds);
    const int percent = int(std::floor(p * 100));
    setAccessibleRange(*m_track, percent, 0, 100);
    setAccessibleValue(*m_track, QString::number(percent) + QLatin1Char('%'));
    if (p != m_progress) {
        m_progress = p;
        m_track->update();
    }
}

} // namespace quillmere
