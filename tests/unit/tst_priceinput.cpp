#include "core/util/priceinput.h"

#include <QTest>

#include <optional>
#include <tuple>
#include <utility>

using namespace quillmere;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

const std::optional<qint64> refused;

std::optional<qint64> price(qint64 value) {
    return value;
}

} // namespace

class TestPriceInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The same typed text in three locales: what is read, or that it is refused.
    void acrossLocales_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("expected");
        struct Row {
            QString text;
            std::optional<qint64> enUS, deDE, frFR;
        };
        const QList<Row> rows{
            {u"1.5m"_s, price(1'500'000), price(1'500'000), price(1'500'000)},
            // A comma before one or two digits and a suffix is a decimal mark everywhere.
            {u"1,5m"_s, price(1'500'000), price(1'500'000), price(1'500'000)},
            {u"1,25m"_s, price(1'250'000), price(1'250'000), price(1'250'000)},
            {u"1,500,000"_s, price(1'500'000), price(1'500'000), price(1'500'000)},
            {u"1.500.000"_s, price(1'500'000), price(1'500'000), price(1'500'000)},
            {u"850k"_s, price(850'000), price(850'000), price(850'000)},
            {u"850 000"_s, price(850'000), price(850'000), price(850'000)},
            {u"850\u202F000"_s, price(850'000), price(850'000), price(850'000)},
            {u"12abc"_s, refused, refused, refused},
            {u""_s, refused, refused, refused},
            {u"-5"_s, refused, refused, refused},
            // One separator before three digits: the locale decides, and where it means
            // nothing the text reads two ways.
            {u"1,500"_s, price(1'500), refused, refused},
            {u"1.500"_s, refused, price(1'500), refused},
            {u"1,500k"_s, price(1'500'000), price(1'500), price(1'500)},
            {u"1.234,5k"_s, price(1'234'500), price(1'234'500), price(1'234'500)},
            {u"1,234.5k"_s, price(1'234'500), price(1'234'500), price(1'234'500)},
        };
        for (const Row &row : rows) {
            const QList<std::pair<QString, std::optional<qint64>>> locales{
                {u"en_US"_s, row.enUS}, {u"de_DE"_s, row.deDE}, {u"fr_FR"_s, row.frFR}};
            for (const auto &[locale, expected] : locales) {
                QTest::addRow("%s \"%s\"", qPrintable(locale), qPrintable(row.text))
                    << locale << row.text << expected;
            }
        }
    }

    void acrossLocales() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, expected);
        const PriceInput input = readPriceInput(text, QLocale(locale));
        QCOMPARE(input.price, expected);
        // A refusal always says why; a price never comes with a complaint.
        QCOMPARE(input.problem.isEmpty(), expected.has_value());
    }

    void forms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("expected");
        const QList<std::tuple<const char *, QString, qint64>> read{
            {"digits", u"900000"_s, 900'000},
            {"grouped with dollar", u" $900,000 "_s, 900'000},
            {"dollar after", u"900,000 $"_s, 900'000},
            {"thousands suffix", u"900k"_s, 900'000},
            {"upper-case suffix", u"1.2M"_s, 1'200'000},
            {"billions", u"2b"_s, 2'000'000'000},
            {"space before the suffix", u"2 b"_s, 2'000'000'000},
            {"whole cents", u"900.00"_s, 900},
        };
        for (const auto &[name, text, value] : read)
            QTest::newRow(name) << text << price(value);
        const QList<std::pair<const char *, QString>> refusals{
            {"only a suffix", u"k"_s},
            {"zero", u"0"_s},
            {"rounds to zero", u"0.0001k"_s},
            {"fraction without suffix", u"12.5"_s},
            {"words", u"cheap"_s},
            {"two points", u"1.2.3k"_s},
            {"uneven groups", u"1,50,000"_s},
            {"mixed grouping", u"1,500 000"_s},
            {"leading separator", u".5m"_s},
            {"trailing separator", u"5.m"_s},
            {"other digits", u"\u0661\u0662"_s},
            {"absurdly large", u"99999999999999999999"_s},
            {"large with suffix", u"5000000b"_s},
        };
        for (const auto &[name, text] : refusals)
            QTest::newRow(name) << text << refused;
    }

    void forms() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, expected);
        const PriceInput input = readPriceInput(text, QLocale(u"en_US"_s));
        QCOMPARE(input.price, expected);
        QCOMPARE(input.problem.isEmpty(), expected.has_value());
    }

    void refusalsSayWhy_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << u""_s << u"Type a price, such as 900k"_s;
        QTest::newRow("negative") << u"-5"_s << u"The price must be above $0"_s;
        QTest::newRow("letters") << u"12abc"_s << u"Use digits, with k, m or b at the end"_s;
        QTest::newRow("two ways") << u"1.500"_s
                                  << u"Ambiguous: type the number without separators"_s;
        QTest::newRow("cents") << u"12,5"_s << u"Whole dollars only, or add k, m or b"_s;
    }

    void refusalsSayWhy() {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QCOMPARE(readPriceInput(text, QLocale(u"fr_FR"_s)).problem, problem);
    }
};

QTEST_GUILESS_MAIN(TestPriceInput)
#include "tst_priceinput.moc"
