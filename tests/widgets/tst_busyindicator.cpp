#include "ui/style/theme.h"
#include "ui/widgets/busyindicator.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <cstdlib>

using namespace quillmere;

namespace {

// The spinner as a plain drawing: twelve round-capped lines turned 30 degrees apart, the head
// pointing up and the rest fading behind it clockwise.
QImage drawnWithLines(int diameter, const QColor &base) {
    QImage image(diameter, diameter, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(diameter / 2.0, diameter / 2.0);
    const qreal radius = diameter / 2.0;
    for (int i = 0; i < 12; ++i) {
        const int age = (12 - i) % 12;
        QColor color = base;
        color.setAlphaF(float(1.0 - 0.75 * age / 11));
        painter.setPen(QPen(color, diameter / 11.0, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(30.0 * i);
        painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius * 0.92));
        painter.restore();
    }
    return image;
}

QImage rendered(BusyIndicator &spinner) {
    QImage image(spinner.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    spinner.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

class TestBusyIndicator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void looksLikeTwelveTurnedLines_data();
    void looksLikeTwelveTurnedLines();
};

void TestBusyIndicator::looksLikeTwelveTurnedLines_data() {
    QTest::addColumn<int>("diameter");
    QTest::newRow("header, 12 px") << 12;
    QTest::newRow("standard, 20 px") << 20;
    QTest::newRow("loading, 32 px") << 32;
    QTest::newRow("large, 64 px") << 64;
}

// The spokes' turns come from a table; a wrong entry or sign puts a spoke, or the fade, where
// the plain drawing has none.
void TestBusyIndicator::looksLikeTwelveTurnedLines() {
    QFETCH(int, diameter);
    BusyIndicator spinner(diameter);
    spinner.resize(diameter, diameter);
    const QImage actual = rendered(spinner);
    const QImage expected =
        drawnWithLines(diameter, namedColor(NamedColor::secondary, spinner.palette()));

    int worst = 0;
    qint64 total = 0;
    for (int y = 0; y < diameter; ++y) {
        for (int x = 0; x < diameter; ++x) {
            const int difference =
                std::abs(qAlpha(actual.pixel(x, y)) - qAlpha(expected.pixel(x, y)));
            worst = std::max(worst, difference);
            total += difference;
        }
    }
    // Edge pixels may round differently; no spoke may be missing, moved or faded otherwise.
    const double mean = double(total) / (diameter * diameter);
    QVERIFY2(worst <= 16, qPrintable(QStringLiteral("worst pixel differs by %1").arg(worst)));
    QVERIFY2(mean <= 0.5, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
}

QTEST_MAIN(TestBusyIndicator)
#include "tst_busyindicator.moc"
