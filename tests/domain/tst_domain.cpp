/*
 * Checks the domain helpers under a Turkish default locale: amounts in words, half-up rounding,
 * Decimal totals and limits for VAT-off invoices, e-mail and password rules, status and date
 * texts, where-list builders, the Base64 ZIP to XML reader, byte files and compact GUIDs. Each
 * data-driven test has a _data slot that adds named rows and a test slot that fetches them by
 * column name, so column names and types must match exactly between the two. initTestCase sets the
 * locale before any row runs, and the expected date and amount texts rely on it. dateTextOrEmpty
 * changes the locale briefly and restores it before comparing.
 */
#include "AmountWords.h"
#include "DateUtils.h"
#include "Encoding.h"
#include "Money.h"
#include "Rounding.h"
#include "SharedError.h"
#include "TextChecks.h"
#include "WhereLists.h"

#include "../common/ZipFixture.h"

#include <QCoreApplication>
#include <cmath>
#include <QTemporaryDir>
#include <QTest>
#include <pugixml.hpp>
#include <zlib.h>

using namespace ziptest;

namespace {

// A small UTF-8 invoice whose Total element the accepting ZIP rows read back as 1234.50. The
// refusing rows reuse it as harmless content, so only the archive or encoding fault under test can
// trip the reader.
const QByteArray kInvoiceXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<Invoice><ID>GIB2024000000001</ID><Total>1234.50</Total></Invoice>";

} // namespace

// Qt Test runs each private slot as a test in declaration order, and runs a slot's _data companion
// first to supply its rows.
class TestDomain : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. Expected texts such as 1.01.1900 and the Turkish words assume
    // this default locale.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }

    // Words are joined with no spaces, each starting with a capital. 100 and 1000 take no leading
    // Bir, but a million does (BirMilyon). The amount is first rounded half up to a whole number,
    // so 999.5 becomes 1000 (Bin) and 0.4 becomes 0 (Sıfır).
    void amountToWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << 0.0 << QStringLiteral("Sıfır");
        QTest::newRow("unit") << 7.0 << QStringLiteral("Yedi");
        QTest::newRow("hundred") << 100.0 << QStringLiteral("Yüz");
        QTest::newRow("hundreds") << 305.0 << QStringLiteral("ÜçYüzBeş");
        QTest::newRow("110") << 110.0 << QStringLiteral("YüzOn");
        QTest::newRow("thousand") << 1000.0 << QStringLiteral("Bin");
        QTest::newRow("1001") << 1001.0 << QStringLiteral("BinBir");
        QTest::newRow("1100") << 1100.0 << QStringLiteral("BinYüz");
        QTest::newRow("1234") << 1234.0 << QStringLiteral("BinİkiYüzOtuzDört");
        QTest::newRow("21000") << 21000.0 << QStringLiteral("YirmiBirBin");
        QTest::newRow("101000") << 101000.0 << QStringLiteral("YüzBirBin");
        QTest::newRow("million") << 1000000.0 << QStringLiteral("BirMilyon");
        QTest::newRow("1000001") << 1000001.0 << QStringLiteral("BirMilyonBir");
        QTest::newRow("2000000") << 2000000.0 << QStringLiteral("İkiMilyon");
        QTest::newRow("milyar") << 3001000000.0 << QStringLiteral("ÜçMilyarBirMilyon");
        QTest::newRow("rounds half up") << 999.5 << QStringLiteral("Bin");
        QTest::newRow("rounds to zero") << 0.4 << QStringLiteral("Sıfır");
    }
    void amountToWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        // An exact string comparison, so case, the dotted capital İ and the missing spaces all
        // count.
        QCOMPARE(AmountToWords(amount), words);
    }

    // Lira words and kuruş words are separated by " TL " and closed by " Kr.". Kuruş are always
    // written, as Sıfır when there are none (250 gives İkiYüzElli TL Sıfır Kr.).
    void invoiceAmountToWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("1234,50") << 1234.50 << QStringLiteral("BinİkiYüzOtuzDört TL Elli Kr.");
        QTest::newRow("100,05") << 100.05 << QStringLiteral("Yüz TL Beş Kr.");
        QTest::newRow("0,99") << 0.99 << QStringLiteral("Sıfır TL DoksanDokuz Kr.");
        QTest::newRow("no kuruş") << 250.0 << QStringLiteral("İkiYüzElli TL Sıfır Kr.");
        // Shown as 1,00: one lira, not "Sıfır TL Sıfır Kr."
        QTest::newRow("0,999") << 0.999 << QStringLiteral("Bir TL Sıfır Kr.");
        // Stored as 1,00499…; the boxes show 1,01, so the words must say one kuruş.
        QTest::newRow("1,005") << 1.005 << QStringLiteral("Bir TL Bir Kr.");
    }
    void invoiceAmountToWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(InvoiceAmountToWords(amount), words);
    }

    // Rows give digits, then value, then expected. QCOMPARE on doubles compares fuzzily, so each
    // row checks which way the last kept digit rounds rather than exact bits. 12.25 × 0.18 is
    // 2.205 on paper and must give 2.21 whatever the double product is. A digits count of -1 is
    // treated like 0.
    void roundHalfUp_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("2,345 → 2,35") << 2 << 2.345 << 2.35;
        QTest::newRow("1,005 → 1,01") << 2 << 1.005 << 1.01;
        QTest::newRow("1,004 → 1,00") << 2 << 1.004 << 1.0;
        QTest::newRow("VAT of 18 % on 12,25") << 2 << 12.25 * 0.18 << 2.21;
        QTest::newRow("one digit") << 1 << 0.05 << 0.1;
        QTest::newRow("no digits") << 0 << 2.5 << 3.0;
        QTest::newRow("negative digits as none") << -1 << 2.4 << 2.0;
        QTest::newRow("four digits") << 4 << 1.23455 << 1.2346;
    }
    void roundHalfUp()
    {
        QFETCH(int, digits);
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(RoundHalfUp(digits, value), expected);
    }

    // Totals of one VAT-off line as the invoice shows them: quantity (2
    // places) × price (4 places), VAT and special VAT unrounded, each box
    // rounded once; the grand total from the unrounded sum.
    void vatoffTotals_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("vat");
        QTest::addColumn<int>("special");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("vatTotal");
        QTest::addColumn<QString>("grand");
        // Trace: 1 × 10.0049 = 10.0049, shown as 10.00. 8 % VAT of it is 0.800392, shown as 0.80.
        // The unrounded sum 10.805292 rounds to 10.81, which is one kuruş more than 10.00 + 0.80.
        QTest::newRow("grand rounded from the unrounded sum") << 1.0 << 10.0049 << 8 << 0 << "10.00" << "0.80" << "10.81";
        // 2 × 50 = 100.00, and 20 % VAT is 20.00. The 10 % special VAT (10.00) is kept out of
        // vatTotal but is added into the grand total of 130.00.
        QTest::newRow("special VAT only in the grand total") << 2.0 << 50.0 << 20 << 10 << "100.00" << "20.00" << "130.00";
        // 0.1 × 3 in binary floating point is 0.30000000000000004; 0.105 is 0.10499…
        QTest::newRow("decimal fractions stay exact") << 3.0 << 0.1 << 5 << 0 << "0.30" << "0.02" << "0.32";
        // With the price taken to four places as 0.1050, the half kuruş rounds the subtotal up to
        // 0.11. Zero VAT leaves the grand total equal to it.
        QTest::newRow("half a kuruş rounds up") << 1.0 << 0.105 << 0 << 0 << "0.11" << "0.00" << "0.11";
        // 1.15 × 1.15 = 1.3225, shown as 1.32. 18 % of that is 0.23805, shown as 0.24. The
        // unrounded sum 1.56055 rounds to 1.56, not 1.32 + 0.24.
        QTest::newRow("wire double of 1,15 × 1,15") << 1.15 << 1.15 << 18 << 0 << "1.32" << "0.24" << "1.56";
        // 9999.99 × 999999.9999 = 9999989999.000001, which has more significant digits than a
        // double holds. VAT and special VAT are each 20 % (1999997999.8000002). The grand total is
        // 1.4 × the line, 13999985998.6000014, shown as 13999985998.60.
        QTest::newRow("large line") << 9999.99 << 999999.9999 << 20 << 20 << "9999989999.00" << "1999997999.80" << "13999985998.60";
    }
    void vatoffTotals()
    {
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(int, vat);
        QFETCH(int, special);
        // The leading :: picks the free function, not this slot of the same name. Quantity is held
        // to 2 places and price to 4 before any arithmetic. The two ints are the VAT and special
        // VAT percents.
        const VatoffTotals totals = ::vatoffTotals({{Decimal::fromDouble(quantity, 2), Decimal::fromDouble(price, 4), vat, special}});
        QTEST(totals.subTotal.toText(2), "sub");
        QTEST(totals.vatTotal.toText(2), "vatTotal");
        QTEST(totals.grandTotal().toText(2), "grand");
    }

    // Many small amounts summed in any order give the sum of their kuruş,
    // where doubles drift.
    void decimalSumsHaveNoDrift()
    {
        // A default-constructed Decimal is taken as zero here.
        Decimal sum;
        double drifting = 0;
        for (int i = 0; i < 100000; ++i) {
            // Converted with no place count given. After 100000 additions the total must still be
            // exactly 10000.00.
            sum += Decimal::fromDouble(0.1);
            drifting += 0.1;
        }
        QCOMPARE(sum.toText(2), QStringLiteral("10000.00"));
        // 10000.00 lira expressed in kuruş, the minor unit at 2 places.
        QCOMPARE(sum.minorUnits(2), 1000000);
        // The double sum of the same 100000 steps does not land exactly on 10000.0, unlike the
        // Decimal sum.
        QVERIFY(drifting != 10000.0);
        QCOMPARE(sum.toDouble(), 10000.0);
    }

    // Outside text must use a dot as the separator. fromText refuses a comma, empty text, a bare
    // sign, 9 decimal places and a 14-digit whole number. Accepted values are shown at two places,
    // rounded half away from zero, so -0.005 shows as -0.01 and 12 shows as 12.00.
    void decimalFromOutside_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "1234.56" << true << "1234.56";
        QTest::newRow("negative half") << "-0.005" << true << "-0.01";
        QTest::newRow("whole") << "12" << true << "12.00";
        QTest::newRow("comma is not ours") << "1,5" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("too many places") << "0.123456789" << false << "";
        QTest::newRow("too large") << "99999999999999" << false << "";
        QTest::newRow("sign only") << "-" << false << "";
    }
    void decimalFromOutside()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const auto value = Decimal::fromText(text);
        QCOMPARE(value.has_value(), accepted);
        if (value)
            QTEST(value->toText(2), "shown");
        // fromWire takes a double and must refuse NaN, infinity and 1e15. These checks ignore the
        // row and repeat for each one.
        QVERIFY(!Decimal::fromWire(std::nan("")));
        QVERIFY(!Decimal::fromWire(1e15));
        QVERIFY(!Decimal::fromWire(HUGE_VAL));
    }

    // The amount rule both sides apply to a VAT-off invoice.
    void vatoffAmountRule_data()
    {
        // Quantities and prices are parallel lists: index i of each makes line i.
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("grand");
        // The fault is kept as an int so QTEST can compare it. line is the 0-based index of the
        // offending line, or -1 when there is no fault or the fault concerns the whole invoice.
        const auto none = int(VatoffAmountFault::None);
        // 1.5 × 10.0049 = 15.00735 and 2 × 99.99 = 199.98, giving a subtotal of 214.98735. Adding
        // 20 % VAT gives 257.98482, shown as 257.98.
        QTest::newRow("ordinary") << QList<double>{1.5, 2} << QList<double>{10.0049, 99.99} << none << -1 << "257.98";
        // 1.005 has three places, one more than a quantity may have, so line index 1 is refused.
        QTest::newRow("quantity 1.005") << QList<double>{1, 1.005} << QList<double>{1, 1} << int(VatoffAmountFault::BadQuantity) << 1 << "";
        // Five price places, one more than the four a price keeps; this holds whether the value is
        // tiny or ordinary.
        QTest::newRow("price 0.00005") << QList<double>{1} << QList<double>{0.00005} << int(VatoffAmountFault::BadUnitPrice) << 0 << "";
        QTest::newRow("price 12.34567") << QList<double>{1} << QList<double>{12.34567} << int(VatoffAmountFault::BadUnitPrice) << 0 << "";
        QTest::newRow("zero quantity") << QList<double>{0} << QList<double>{1} << int(VatoffAmountFault::BadQuantity) << 0 << "";
        // 1e8 × 1e9 = 1e17 is refused on the line itself, before any invoice total is formed.
        QTest::newRow("1e8 x 1e9") << QList<double>{1e8} << QList<double>{1e9} << int(VatoffAmountFault::LineTooLarge) << 0 << "";
        QTest::newRow("trillion squared") << QList<double>{999999999999.99} << QList<double>{999999999999.9999}
                                          << int(VatoffAmountFault::LineTooLarge) << 0 << "";
        // A 1e12 line passes on its own, but its 20 % VAT pushes the invoice past the bound. The
        // fault therefore belongs to no line.
        QTest::newRow("line at the bound, VAT over it") << QList<double>{1} << QList<double>{1e12}
                                                        << int(VatoffAmountFault::InvoiceTooLarge) << -1 << "";
        // 1000 × 833333333.3333 = 833333333333.3, and with 20 % VAT that is 999999999999.96, just
        // inside the bound.
        QTest::newRow("just under the bound") << QList<double>{1000} << QList<double>{833333333.3333} << none << -1
                                              << "999999999999.96";
        // 0.01 × 0.0001 = 0.000001, and with VAT 0.0000012, which rounds to 0.00 and is refused.
        QTest::newRow("rounds to 0,00") << QList<double>{0.01} << QList<double>{0.0001} << int(VatoffAmountFault::ZeroGrandTotal)
                                        << -1 << "";
        // 0.01 × 0.5 = 0.005, and with VAT 0.006, which rounds up to 0.01.
        QTest::newRow("smallest non-zero") << QList<double>{0.01} << QList<double>{0.5} << none << -1 << "0.01";
    }
    void vatoffAmountRule()
    {
        QFETCH(QList<double>, quantities);
        QFETCH(QList<double>, prices);
        QList<VatoffWireLine> lines;
        for (qsizetype i = 0; i < quantities.size(); ++i)
            lines.append({quantities[i], prices[i], 20, 0});
        const VatoffAmountCheck check = checkVatoffAmounts(lines);
        QTEST(int(check.fault), "fault");
        QTEST(int(check.line), "line");
        // A check is ok exactly when its message is empty: empty for None and non-empty for every
        // fault.
        QCOMPARE(check.message().isEmpty(), check.ok());
        if (check.ok())
            QTEST(check.totals.grandTotal().toText(2), "grand");
    }

    // Report totals of amounts past 64 bits of kuruş stay exact.
    void wideSumsKeepTheirValue()
    {
        // 99999999999999 × 100000 kuruş is about 1e19, past the int64 range of about 9.22e18, so
        // the product is formed in __int128. At 2 places it reads 99999999999999000.00.
        const Decimal sum = Decimal::fromWideMinorUnits(__int128(99999999999999) * 100000, 2);
        QCOMPARE(sum.toText(2), QStringLiteral("99999999999999000.00"));
        QCOMPARE(sum.toDouble(), 99999999999999000.0);
    }

    // Rules pinned by the rows: the domain needs a dot, and each label starts with a letter and
    // has no hyphen before a dot. There is no trailing dot and no non-ASCII character. A quoted
    // local part may hold blanks and escaped quotes, but an unquoted one may hold neither blanks
    // nor two dots in a row.
    void isValidEmail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ali.veli@ornek.com.tr" << true;
        QTest::newRow("quoted local with blank") << "\"ali veli\"@ornek.com" << true;
        QTest::newRow("inner hyphen") << "info@tax-free.com" << true;
        QTest::newRow("digits after letter") << "a@x1.b2" << true;
        QTest::newRow("escaped quote") << "\"a\\\"b\"@x.com" << true;
        QTest::newRow("no dot after at") << "ali@localhost" << false;
        QTest::newRow("label starts with digit") << "ali@1ornek.com" << false;
        QTest::newRow("numeric host") << "ali@10.0.0.1" << false;
        QTest::newRow("two dots in local") << "ali..veli@ornek.com" << false;
        QTest::newRow("hyphen before dot") << "ali@ornek-.com" << false;
        QTest::newRow("trailing dot") << "ali@ornek.com." << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at") << "ali.ornek.com" << false;
        QTest::newRow("blank in atom") << "ali veli@ornek.com" << false;
        QTest::newRow("non-ASCII domain") << QStringLiteral("ali@örnek.com") << false;
        QTest::newRow("char above 255 in local") << QStringLiteral("şule@ornek.com") << false;
    }
    void isValidEmail()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmail(address), valid);
    }

    // Length is checked first: 8 characters fails with the length message even when a digit and a
    // special character are present. A comma counts as an allowed special character and $ does
    // not.
    void checkPasswordRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        const QString tooShort = QStringLiteral("Şifre minimum 9 karakter uzunluğunda olmalı");
        QTest::newRow("9 chars, no special") << "abcdefgh1" << false
                                             << QStringLiteral("Şifre belirli karakterlerden en az birini içermeli: !,#,%,&,*,@");
        QTest::newRow("comma replaces a letter") << "abcdefg,1" << true << QString();
        QTest::newRow("8 chars with all") << "ab#1cdef" << false << tooShort;
        QTest::newRow("empty") << "" << false << tooShort;
        QTest::newRow("no digit") << "abcdefgh#" << false << QStringLiteral("Şifre en az 1 rakam içermeli");
        QTest::newRow("other symbol only") << "abcdefg$1" << false
                                           << QStringLiteral("Şifre belirli karakterlerden en az birini içermeli: !,#,%,&,*,@");
        QTest::newRow("at sign") << "123456789@" << true << QString();
    }
    void checkPasswordRules()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        // Starts as a marker so the test proves the out text is always overwritten, with an empty
        // string on success.
        QString shown = QStringLiteral("unchanged");
        QCOMPARE(CheckPasswordRules(password, &shown), accepted);
        QCOMPARE(shown, message);
    }

    // Only upper-case E, H and B have texts; lower case and empty fall to the same unknown-status
    // text.
    void approvalStatusText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("E") << "E" << QStringLiteral("Onaylı");
        QTest::newRow("H") << "H" << QStringLiteral("Onaylanmadı");
        QTest::newRow("B") << "B" << QStringLiteral("Onay Bekliyor");
        QTest::newRow("lower e") << "e" << QStringLiteral("Durum Belirsiz");
        QTest::newRow("empty") << "" << QStringLiteral("Durum Belirsiz");
    }
    void approvalStatusText()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(ApprovalStatusText(code), text);
    }

    // 1899-12-30, 1899-12-31 and an invalid date give empty text. From 1900-01-01 a date uses the
    // default locale's short format, with the time added only when it is not midnight.
    void dateTextOrEmpty()
    {
        QCOMPARE(DateTextOrEmpty(QDate(1899, 12, 30)), QString());
        QCOMPARE(DateTextOrEmpty(QDate(1899, 12, 31)), QString());
        QCOMPARE(DateTextOrEmpty(QDate()), QString());
        QCOMPARE(DateTextOrEmpty(QDate(1900, 1, 1)), QStringLiteral("1.01.1900"));
        QCOMPARE(DateTextOrEmpty(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("5.03.2024"));
        QCOMPARE(DateTextOrEmpty(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5))), QStringLiteral("5.03.2024 14:30:05"));
        // A day already shown follows a change of the user's locale.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString english = DateTextOrEmpty(QDate(1900, 1, 1));
        // Restored before any comparison, so a failing QCOMPARE cannot leave later tests on the
        // English locale.
        QLocale::setDefault(before);
        QCOMPARE(english, QLocale(QLocale::English, QLocale::UnitedStates).toString(QDate(1900, 1, 1), QLocale::ShortFormat));
        QVERIFY(english != QStringLiteral("1.01.1900"));
        // The same call after restoring shows the text follows the current default locale, not one
        // captured earlier.
        QCOMPARE(DateTextOrEmpty(QDate(1900, 1, 1)), QStringLiteral("1.01.1900"));
    }

    // Only yyyy-MM-dd with a two-digit month and day is read. A time after T is ignored, and
    // impossible days or malformed text give an invalid QDate.
    void parseIsoDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("date") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("with time") << "2024-01-31T10:11:12" << QDate(2024, 1, 31);
        QTest::newRow("no such day") << "2023-02-29" << QDate();
        QTest::newRow("month 13") << "2024-13-01" << QDate();
        QTest::newRow("letters") << "20x4-01-01" << QDate();
        QTest::newRow("short") << "2024-1-1" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void parseIsoDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(ParseIsoDate(text), date);
    }

    // Both adders append and return the new count. Field, condition, type and value are stored as
    // given, blanks in " LIKE " included. WhereDateText writes a date with a zero time and
    // milliseconds.
    void whereLists()
    {
        TWhereFields where;
        QCOMPARE(AddWhereRecord(where, "M.CustomerId", "=", "STRING", "12"), 1);
        QCOMPARE(AddWhereRecord(where, "TP.OperationDate", ">=", "STRING", WhereDateText(QDate(2024, 1, 2))), 2);
        QCOMPARE(where.at(0).WhereFieldName, QStringLiteral("M.CustomerId"));
        QCOMPARE(where.at(0).WhereCondition, QStringLiteral("="));
        QCOMPARE(where.at(0).WhereFieldDataType, QStringLiteral("STRING"));
        QCOMPARE(where.at(0).WhereFieldValue, QStringLiteral("12"));
        QCOMPARE(where.at(1).WhereFieldValue, QStringLiteral("2024-01-02 00:00:00.000"));

        QList<TWhereItem> items;
        QCOMPARE(AddWhereItem(items, "eINV.CustomerName", " LIKE ", "STRING", "%A%"), 1);
        QCOMPARE(items.at(0).WhereCondition, QStringLiteral(" LIKE "));
    }

    // A parent of -1 gives only the RecordType condition. A real parent adds SeniorOwner as a
    // STRING. Both numbers are stored as text.
    void buildDefinitionWhere()
    {
        const QList<TWhereItem> withParent = BuildDefinitionWhere(6, 3);
        QCOMPARE(withParent.size(), 2);
        QCOMPARE(withParent.at(0).WhereFieldName, QStringLiteral("RecordType"));
        QCOMPARE(withParent.at(0).WhereFieldValue, QStringLiteral("6"));
        QCOMPARE(withParent.at(1).WhereFieldName, QStringLiteral("SeniorOwner"));
        QCOMPARE(withParent.at(1).WhereFieldValue, QStringLiteral("3"));
        QCOMPARE(withParent.at(1).WhereFieldDataType, QStringLiteral("STRING"));

        const QList<TWhereItem> alone = BuildDefinitionWhere(6, -1);
        QCOMPARE(alone.size(), 1);
        QCOMPARE(alone.at(0).WhereFieldValue, QStringLiteral("6"));
    }

    // Each row zips the invoice next to an unrelated text entry, either deflated or stored. The
    // third row adds a UTF-8 BOM and a declaration naming windows-1254 over ASCII content.
    void base64ZipToXml_accepts_data()
    {
        QTest::addColumn<bool>("deflate");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("wrapped"); // Base64 broken into lines as in SOAP answers
        QTest::newRow("deflated") << true << kInvoiceXml << false;
        QTest::newRow("stored") << false << kInvoiceXml << false;
        QTest::newRow("BOM, Turkish code page, wrapped")
            << true << QByteArray("\xEF\xBB\xBF<?xml version='1.0' encoding='windows-1254'?>" +
                        kInvoiceXml.mid(kInvoiceXml.indexOf("<Invoice>")))
            << true;
    }
    void base64ZipToXml_accepts()
    {
        QFETCH(bool, deflate);
        QFETCH(QByteArray, xml);
        QFETCH(bool, wrapped);
        const QByteArray zip = makeZip({{"GIB2024000000001.xml", xml, deflate}, {"readme.txt", "x", deflate}});
        QString text = base64(zip);
        if (wrapped) {
            // Inserts CR, LF and a tab after every 76 Base64 characters. Each insert adds 3
            // characters, so the next point is 76 + 3 further on.
            for (qsizetype at = 76; at < text.size(); at += 79)
                text.insert(at, QStringLiteral("\r\n\t"));
        }
        const auto doc = Base64ZipToXml(text);
        QVERIFY(doc);
        // Reads Total through pugixml, showing the whole invoice was parsed from the right entry.
        QCOMPARE(QString::fromUtf8(doc->child("Invoice").child("Total").text().get()), QStringLiteral("1234.50"));
    }

    // Each row names a fragment the SharedError message must contain, so rewording the reader's
    // messages must keep these fragments.
    void base64ZipToXml_refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("messagePart");
        // Two megabytes of one repeated byte deflate to a tiny fraction of their size, tripping
        // the ratio check.
        const QByteArray ratioBomb = "<a>" + QByteArray(2 * 1024 * 1024, 'x') + "</a>";
        QTest::newRow("not base64") << "%%%" << "Base64";
        QTest::newRow("not a zip") << base64("this is only plain text and no archive at all") << "ZIP";
        // Parent-directory, absolute and drive-letter entry names are all refused by the name
        // check.
        QTest::newRow("parent path") << base64(makeZip({{"../../evil.xml", kInvoiceXml}})) << "dosya adı";
        QTest::newRow("absolute path") << base64(makeZip({{"/etc/evil.xml", kInvoiceXml}})) << "dosya adı";
        QTest::newRow("drive path") << base64(makeZip({{"C:\\evil.xml", kInvoiceXml}})) << "dosya adı";
        QList<ZipEntrySpec> many;
        for (int i = 0; i < 65; ++i)
            many.append({"f" + QByteArray::number(i) + ".xml", kInvoiceXml});
        QTest::newRow("too many entries") << base64(makeZip(many)) << "çok fazla";
        // The fourth field sets a size the archive states for the entry. At 70 MB the total is
        // refused as too large; at 20 bytes (row below) the stated size is under the real content.
        QTest::newRow("too large in total") << base64(makeZip({{"a.xml", kInvoiceXml, true, 70ll * 1024 * 1024}}))
                                            << "çok büyük";
        QTest::newRow("compression ratio") << base64(makeZip({{"a.xml", ratioBomb}})) << "oran";
        QTest::newRow("size understated") << base64(makeZip({{"a.xml", kInvoiceXml, true, 20}})) << "boyut";
        // Any DOCTYPE is refused, even one with only an internal entity.
        QTest::newRow("doctype") << base64(makeZip({{"a.xml", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"}}))
                                 << "DTD";
        QTest::newRow("broken xml") << base64(makeZip({{"a.xml", "<a><b></a>"}})) << "XML";
        // Only UTF-8 passes: a declared UTF-7, EBCDIC bytes and a UTF-16 byte order mark all fail
        // with a message naming UTF-8.
        QTest::newRow("utf-7 declared")
            << base64(makeZip({{"a.xml", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADwAIQ-DOCTYPE a+AD4APA-a/+AD4-"}}))
            << "UTF-8";
        // "<?xml" in EBCDIC: the stylesheet processor would detect and decode it.
        QTest::newRow("ebcdic") << base64(makeZip({{"a.xml", "\x4C\x6F\xA7\x94\x93\x40\x6F\x6E\x4C\x81\x61\x6E"}}))
                                << "UTF-8";
        // The explicit length 10 keeps the embedded zero bytes that a C string literal would stop
        // at.
        QTest::newRow("utf-16") << base64(makeZip({{"a.xml", QByteArray("\xFF\xFE<\0a\0/\0>\0", 10)}})) << "UTF-8";
        // Stored rather than deflated, so flipping a bit of byte 40 changes the entry data without
        // breaking decompression; only the CRC check can catch it.
        QByteArray corrupt = makeZip({{"a.xml", kInvoiceXml, false}});
        corrupt[40] = char(corrupt[40] ^ 0x20); // inside the stored data
        QTest::newRow("crc") << base64(corrupt) << "CRC";
    }
    void base64ZipToXml_refuses()
    {
        QFETCH(QString, text);
        QFETCH(QString, messagePart);
        // Base64ZipToXml must throw SharedError. Returning at all fails the row, and on a wrong
        // message QVERIFY2 prints the actual one.
        try {
            Base64ZipToXml(text);
            QFAIL("accepted");
        } catch (const SharedError &e) {
            QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
        }
    }

    // A long file, then a longer one, then an empty one are written over the same path, so each
    // read shows the file is truncated rather than overwritten in place. A missing file or a
    // missing directory throws SharedError.
    void bytesToFileAndBack()
    {
        QTemporaryDir dir;
        QByteArray bytes;
        for (int i = 0; i < 2500; ++i) // crosses the 1 KB blocks, includes zero bytes
            bytes.append(char(i % 256));
        const QString path = dir.filePath(QStringLiteral("data.bin"));
        SaveBytesToFile("old content that is longer than nothing", path);
        SaveBytesToFile(bytes, path);
        QCOMPARE(LoadFileToBytes(path), bytes);
        SaveBytesToFile({}, path);
        QCOMPARE(LoadFileToBytes(path), QByteArray());

        QVERIFY_THROWS_EXCEPTION(SharedError, LoadFileToBytes(dir.filePath(QStringLiteral("missing.bin"))));
        QVERIFY_THROWS_EXCEPTION(SharedError, SaveBytesToFile(bytes, dir.filePath(QStringLiteral("no/such/dir/x.bin"))));
    }

    // Each id is 32 upper-case hex digits, and two calls differ.
    void newCompactGuid()
    {
        const QString a = NewCompactGuid();
        const QString b = NewCompactGuid();
        QCOMPARE(a.size(), 32);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch());
        QVERIFY(a != b);
    }

};

// A core application without widgets is enough for these tests.
QTEST_GUILESS_MAIN(TestDomain)
#include "tst_domain.moc"
