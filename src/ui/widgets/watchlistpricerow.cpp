#include "ui/widgets/watchlistpricerow.h"

#include "core/util/accountformat.h"
#include "core/util/priceinput.h"
#include "ui/widgets/busyindicator.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillmere {

namespace {

constexpr int smallSymbol = 10;
constexpr int spinnerDiameter = 12;

SymbolButton *iconButton(const QString &objectName, const QString &symbol, NamedColor color,
                         QWidget *parent) {
    auto *button = new SymbolButton(QString(), parent);
    button->setObjectName(objectName);
    button->setSymbol(symbol, 12, color);
    button->setPadding({2, 2, 2, 2});
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

SymbolButton *textButton(const QString &objectName, const QString &title, NamedColor color,
                         QWidget *parent) {
    auto *button = new SymbolButton(title, parent);
    button->setObjectName(objectName);
    button->setFontRole(FontRole::caption2, QFont::DemiBold);
    button->setTextColor(color);
    button->setFill(ThemeFill::tint(color, TintRole::cardFill));
    button->setCornerRadius(4);
    button->setPadding({8, 3, 8, 3});
    return button;
}

} // namespace

WatchlistPriceRow::WatchlistPriceRow(const WatchlistItem &item, QWidget *parent)
    : RoundedPanel(parent)
    , m_item(item) {
    setObjectName(QStringLiteral("watchlistRow%1Widget").arg(item.id));
    setFill(ThemeFill::tint(NamedColor::gray, TintRole::cardFill));
    setCornerRadius(6);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    outer->addLayout(row);

    m_open = new SymbolButton(item.name, this);
    m_open->setObjectName(QStringLiteral("openItemButton"));
    m_open->setSymbol(QStringLiteral("magnifyingglass"), smallSymbol, NamedColor::blue);
    m_open->setFontRole(FontRole::caption, QFont::Bold);
    m_open->setSpacing(4);
    m_open->setCursor(Qt::PointingHandCursor);
    connect(m_open, &SymbolButton::clicked, this, &WatchlistPriceRow::openRequested);
    row->addWidget(m_open);
    row->addStretch(1);

    m_status = new QStackedWidget(this);
    m_status->setObjectName(QStringLiteral("priceStatusStackedWidget"));
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *errorRow = new QWidget(m_status);
    auto *errorLayout = new QHBoxLayout(errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(4);
    errorLayout->addStretch(1);
    errorLayout->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                           smallSymbol, NamedColor::red, errorRow));
    m_error = new ThemedLabel(QString(), FontRole::caption2, NamedColor::red, errorRow);
    m_error->setObjectName(QStringLiteral("priceErrorLabel"));
    errorLayout->addWidget(m_error);
    m_status->addWidget(errorRow);

    auto *spinnerBox = new QWidget(m_status);
    auto *spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addStretch(1);
    m_spinner = new BusyIndicator(spinnerDiameter, spinnerBox);
    m_spinner->setObjectName(QStringLiteral("priceBusyIndicator"));
    m_spinner->setAccessibleName(QStringLiteral("Loading price"));
    spinnerLayout->addWidget(m_spinner);
    m_status->addWidget(spinnerBox);

    auto *priceColumn = new QWidget(m_status);
    auto *priceLayout = new QVBoxLayout(priceColumn);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    priceLayout->setSpacing(1);
    auto *priceLine = new QHBoxLayout;
    priceLine->setSpacing(4);
    priceLine->addStretch(1);
    m_price = new ThemedLabel(QString(), FontRole::caption, NamedColor::green, priceColumn);
    m_price->setObjectName(QStringLiteral("lowestPriceLabel"));
    m_price->setFontRole(FontRole::caption, QFont::Bold);
    priceLine->addWidget(m_price);
    m_quantity = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, priceColumn);
    m_quantity->setObjectName(QStringLiteral("quantityLabel"));
    priceLine->addWidget(m_quantity);
    priceLayout->addLayout(priceLine);
    m_differenceRow = new QWidget(priceColumn);
    auto *differenceLayout = new QHBoxLayout(m_differenceRow);
    differenceLayout->setContentsMargins(0, 0, 0, 0);
    differenceLayout->setSpacing(2);
    differenceLayout->addStretch(1);
    differenceLayout->addWidget(
        new SymbolLabel(QStringLiteral("arrow.up"), 8, NamedColor::orange, m_differenceRow));
    m_difference = new ThemedLabel(QString(), FontRole::caption2, NamedColor::orange, priceColumn);
    m_difference->setObjectName(QStringLiteral("priceDifferenceLabel"));
    differenceLayout->addWidget(m_difference);
    priceLayout->addWidget(m_differenceRow);
    m_status->addWidget(priceColumn);
    row->addWidget(m_status);

    m_alertButton = iconButton(QStringLiteral("priceAlertButton"), QStringLiteral("bell"),
                               NamedColor::secondary, this);
    m_alertButton->setCheckable(true);
    connect(m_alertButton, &SymbolButton::clicked, this,
            [this](bool checked) { setEditingAlert(checked); });
    row->addWidget(m_alertButton);
    m_remove = iconButton(QStringLiteral("removeItemButton"), QStringLiteral("xmark.circle.fill"),
                          NamedColor::gray, this);
    connect(m_remove, &SymbolButton::clicked, this, &WatchlistPriceRow::removeRequested);
    row->addWidget(m_remove);

    buildAlertLine(outer);
    setItem(item);
    setEditingAlert(false);
}

void WatchlistPriceRow::buildAlertLine(QLayout *layout) {
    m_alertSummary = new QWidget(this);
    m_alertSummary->setObjectName(QStringLiteral("alertSummaryWidget"));
    auto *summary = new QHBoxLayout(m_alertSummary);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(4);
    summary->addWidget(
        new SymbolLabel(QStringLiteral("bell.fill"), 9, NamedColor::orange, m_alertSummary));
    m_alertSummaryLabel =
        new ThemedLabel(QString(), FontRole::caption2, NamedColor::orange, m_alertSummary);
    m_alertSummaryLabel->setObjectName(QStringLiteral("alertSummaryLabel"));
    summary->addWidget(m_alertSummaryLabel);
    summary->addStretch(1);
    layout->addWidget(m_alertSummary);

    m_alertEditor = new QWidget(this);
    m_alertEditor->setObjectName(QStringLiteral("alertEditorWidget"));
    auto *editor = new QHBoxLayout(m_alertEditor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(4);
    auto *prompt = new ThemedLabel(QStringLiteral("Alert at or below $"), FontRole::caption2,
                                   NamedColor::secondary, m_alertEditor);
    editor->addWidget(prompt);
    m_targetField = new QLineEdit(m_alertEditor);
    m_targetField->setObjectName(QStringLiteral("targetPriceLineEdit"));
    m_targetField->setFont(quillmere::font(FontRole::caption2));
    m_targetField->setPlaceholderText(QStringLiteral("900k"));
    m_targetField->setMaxLength(20);
    prompt->setBuddy(m_targetField);
    editor->addWidget(m_targetField, 1);
    auto *set = textButton(QStringLiteral("setTargetButton"), QStringLiteral("Set"),
                           NamedColor::green, m_alertEditor);
    editor->addWidget(set);
    m_clearTarget = textButton(QStringLiteral("clearTargetButton"), QStringLiteral("Clear"),
                               NamedColor::red, m_alertEditor);
    editor->addWidget(m_clearTarget);
    layout->addWidget(m_alertEditor);
    m_targetProblem = new ThemedLabel(QString(), FontRole::caption2, NamedColor::red, this);
    m_targetProblem->setObjectName(QStringLiteral("targetPriceProblemLabel"));
    m_targetProblem->setWordWrap(true);
    m_targetProblem->hide();
    layout->addWidget(m_targetProblem);

    connect(set, &SymbolButton::clicked, this, &WatchlistPriceRow::submitTarget);
    connect(m_targetField, &QLineEdit::returnPressed, this, &WatchlistPriceRow::submitTarget);
    connect(m_targetField, &QLineEdit::textEdited, this, [this] { showTargetProblem(QString()); });
    connect(m_clearTarget, &SymbolButton::clicked, this, [this] {
        setEditingAlert(false);
        Q_EMIT targetPriceRequested(std::nullopt);
    });
}

void WatchlistPriceRow::setItem(const WatchlistItem &item) {
    m_item = item;
    m_open->setText(item.name);
    m_open->setAccessibleName(item.name);
    m_open->setAccessibleDescription(QStringLiteral("Open ") + item.name +
                                     QStringLiteral(" on the Item Market"));
    m_remove->setAccessibleName(QStringLiteral("Remove ") + item.name);
    m_remove->setToolTip(QStringLiteral("Remove ") + item.name);
    m_alertButton->setAccessibleName(QStringLiteral("Price alert for ") + item.name);
    m_alertButton->setToolTip(QStringLiteral("Price alert for ") + item.name);
    m_targetField->setAccessibleName(QStringLiteral("Alert price for ") + item.name);

    if (item.error) {
        m_error->setText(*item.error);
        m_status->setCurrentIndex(int(Status::error));
    } else if (item.lowestPrice == 0) {
        m_status->setCurrentIndex(int(Status::loading));
    } else {
        m_price->setText(formatPrice(item.lowestPrice));
        m_quantity->setText(QStringLiteral("x") + QString::number(item.lowestPriceQuantity));
        m_quantity->setVisible(item.lowestPriceQuantity >= 2);
        const qint64 difference = item.priceDifference();
        m_difference->setText(QStringLiteral("+") + formatPrice(difference));
        m_differenceRow->setVisible(difference > 0);
        m_status->setCurrentIndex(int(Status::price));
    }
    // The stack is as tall as its current page, not its tallest.
    for (int i = 0; i < m_status->count(); ++i) {
        m_status->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == m_status->currentIndex()
                                                                       ? QSizePolicy::Preferred
                                                                       : QSizePolicy::Ignored);
    }
    m_status->adjustSize();
    applyAlertText();
}

void WatchlistPriceRow::applyAlertText() {
    const bool hasTarget = m_item.targetPrice.has_value();
    m_alertButton->setSymbol(hasTarget ? QStringLiteral("bell.fill") : QStringLiteral("bell"), 12,
                             hasTarget ? NamedColor::orange : NamedColor::secondary);
    if (hasTarget) {
        m_alertSummaryLabel->setText(QStringLiteral("Alert at or below ") +
                                     formatPrice(*m_item.targetPrice));
    }
    m_clearTarget->setVisible(hasTarget);
    m_alertSummary->setVisible(hasTarget && !isEditingAlert());
}

WatchlistPriceRow::Status WatchlistPriceRow::status() const {
    return Status(m_status->currentIndex());
}

bool WatchlistPriceRow::isEditingAlert() const {
    return m_alertButton->isChecked();
}

void WatchlistPriceRow::setEditingAlert(bool editing) {
    m_alertButton->setChecked(editing);
    m_alertEditor->setVisible(editing);
    showTargetProblem(QString());
    if (editing) {
        m_targetField->setText(m_item.targetPrice ? QString::number(*m_item.targetPrice)
                                                  : QString());
        m_targetField->setFocus();
        m_targetField->selectAll();
    }
    applyAlertText();
}

void WatchlistPriceRow::submitTarget() {
    const PriceInput input = readPriceInput(m_targetField->text());
    if (!input.price) {
        // Never a guess: the editor stays open on the text and says what is wrong with it.
        showTargetProblem(input.problem);
        m_targetField->selectAll();
        return;
    }
    setEditingAlert(false);
    Q_EMIT targetPriceRequested(input.price);
}

void WatchlistPriceRow::showTargetProblem(const QString &problem) {
    m_targetProblem->setText(problem);
    m_targetProblem->setVisible(!problem.isEmpty());
    m_targetField->setAccessibleDescription(problem);
}

} // namespace quillmere
