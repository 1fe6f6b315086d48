#include "ui/screens/feedbackpromptview.h"

#include "core/settings/settingsstore.h"
#include "core/state/feedbackprompt.h"
#include "ui/style/contrast.h"
#include "ui/style/theme.h"
#include "ui/style/transparency.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVBoxLayout>

namespace quillmere {

namespace {

constexpr int cardWidth = 260;
constexpr qreal cardRadius = 12;

SymbolButton *answerButton(const QString &objectName, const QString &symbol, const QString &text,
                           QWidget *parent) {
    auto *button = new SymbolButton(text, parent);
    button->setObjectName(objectName);
    button->setSymbol(symbol, 13);
    button->setFontRole(FontRole::caption, QFont::DemiBold);
    button->setSpacing(6);
    button->setPadding({8, 8, 8, 8});
    button->setCornerRadius(8);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

FeedbackPromptView::FeedbackPromptView(FeedbackPrompt &feedback, SettingsStore &settings,
                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("feedbackPromptWidget"));
    setFixedWidth(cardWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto *heart = new SymbolLabel(QStringLiteral("heart.fill"), 32, NamedColor::pink, this);
    heart->setGradient(NamedColor::pink, NamedColor::red);
    layout->addWidget(heart, 0, Qt::AlignHCenter);

    auto *title =
        new ThemedLabel(QStringLiteral("Enjoying Quillmere?"), FontRole::headline, {}, this);
    title->setFontRole(FontRole::headline, QFont::DemiBold);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto *message =
        new ThemedLabel(QStringLiteral("Your feedback helps make the app better for everyone."),
                        FontRole::caption, NamedColor::secondary, this);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    layout->addWidget(message);

    auto *answers = new QVBoxLayout;
    answers->setSpacing(8);
    m_positive =
        answerButton(QStringLiteral("positiveFeedbackButton"), QStringLiteral("hand.thumbsup.fill"),
                     QStringLiteral("Yes! Leave a review"), this);
    m_positive->setTextColor(NamedColor::green);
    m_negative =
        answerButton(QStringLiteral("negativeFeedbackButton"), QStringLiteral("envelope.fill"),
                     QStringLiteral("Not really — send feedback"), this);
    m_negative->setTextColor(NamedColor::orange);
    answers->addWidget(m_positive);
    answers->addWidget(m_negative);
    layout->addLayout(answers);

    auto *later = new SymbolButton(QStringLiteral("Not now"), this);
    later->setObjectName(QStringLiteral("dismissFeedbackButton"));
    later->setFontRole(FontRole::caption);
    later->setTextColor(NamedColor::secondary);
    later->setPadding({8, 2, 8, 2});
    layout->addWidget(later, 0, Qt::AlignHCenter);

    connect(m_positive, &SymbolButton::clicked, &feedback,
            &FeedbackPrompt::feedbackRespondedPositive);
    connect(m_negative, &SymbolButton::clicked, &feedback,
            &FeedbackPrompt::feedbackRespondedNegative);
    connect(later, &SymbolButton::clicked, &feedback, &FeedbackPrompt::feedbackDismissed);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 0);
    shadow->setColor(shadowColor());
    setGraphicsEffect(shadow);

    m_positive->setFill(ThemeFill::tint(NamedColor::green, TintRole::feedbackButton));
    m_negative->setFill(ThemeFill::tint(NamedColor::orange, TintRole::feedbackButton));
    followReduceTransparency(*this, settings);
}

QColor FeedbackPromptView::cardColor() const {
    return tinted(namedColor(NamedColor::windowBackground, palette()), TintRole::cardBackground,
                  reducesTransparency(*this));
}

QColor FeedbackPromptView::shadowColor() {
    return {0, 0, 0, 84};
}

QColor FeedbackPromptView::paintedOver(const QColor &below) const {
    // The card is not quite opaque: its shadow, drawn under the whole card, shows through.
    return composited(cardColor(), composited(shadowColor(), below));
}

void FeedbackPromptView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardColor());
    painter.drawRoundedRect(QRectF(rect()), cardRadius, cardRadius);
}

} // namespace quillmere
