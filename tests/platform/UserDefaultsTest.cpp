/*
 * Exercises a settings store that keeps typed values under string keys and saves them to a JSON
 * file. The fixture gives a test one temporary folder and opens stores on the same path in it, so
 * a test can write with one store, end or sync it, and see through a second store what really
 * reached the file. Other tests put damaged or partly unreadable text at that path first, or close
 * the folder against writing, and check both the values and the logged errors. The last two cover
 * writes from several threads and the thread on which changes are signalled.
 */
#include "platform/UserDefaults.h"

#include "platform/Log.h"
#include "platform/MainDelivery.h"
#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr auto kUInt64Max = std::numeric_limits<std::uint64_t>::max();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// googletest builds a new fixture object for each test, so files left by one test are not seen by
// the next. Stores from open() share nothing but the file, which is what makes a second open() a
// real check of saving and loading.
class UserDefaultsTest : public ::testing::Test {
protected:
    QString path() const { return m_folder.file(QStringLiteral("Defaults.json")); }
    std::unique_ptr<UserDefaults> open() const { return std::make_unique<UserDefaults>(path()); }

    test::TempFolder m_folder;
};

// A bare JSON number would not keep the integer 1 and the real 1.0 apart, so the file has to carry
// the type beside the value, as in {"int": 1}.
TEST_F(UserDefaultsTest, TypesStayApartThroughTheFile)
{
    {
        auto defaults = open();
        defaults->set(QStringLiteral("VT.a"), true);
        defaults->set(QStringLiteral("VT.b"), 1);
        defaults->set(QStringLiteral("VT.c"), QStringLiteral("1"));
        defaults->set(QStringLiteral("VT.d"), 1.0);
        ASSERT_TRUE(defaults->sync());
    }
    auto defaults = open();
    EXPECT_EQ(defaults->object(QStringLiteral("VT.a")), PlistValue(true));
    EXPECT_EQ(defaults->object(QStringLiteral("VT.b")), PlistValue(1));
    EXPECT_EQ(defaults->object(QStringLiteral("VT.c")), PlistValue("1"));
    EXPECT_EQ(defaults->object(QStringLiteral("VT.d")), PlistValue(1.0));
    // The type is checked as well as the value, so the test still holds if PlistValue equality
    // should ever treat, say, 1 and 1.0 as equal.
    EXPECT_EQ(defaults->object(QStringLiteral("VT.a")).type(), PlistValue::Type::Bool);
    EXPECT_EQ(defaults->object(QStringLiteral("VT.b")).type(), PlistValue::Type::Integer);
    EXPECT_EQ(defaults->object(QStringLiteral("VT.c")).type(), PlistValue::Type::String);
    EXPECT_EQ(defaults->object(QStringLiteral("VT.d")).type(), PlistValue::Type::Real);
}

// A read looks for a stored value first, then for a registered one, and otherwise gives an invalid
// value. hasStoredValue() looks at the first step alone, which is how the test tells a fallback
// from a real setting.
TEST_F(UserDefaultsTest, RegisteredValuesAreTheFallbackAndNeverWritten)
{
    const QString key = QStringLiteral("VT.grid.volume");
    {
        auto defaults = open();
        EXPECT_FALSE(defaults->object(key).isValid());
        defaults->registerDefaults({ { key, 0.5 } });
        EXPECT_EQ(defaults->object(key), PlistValue(0.5));
        EXPECT_FALSE(defaults->hasStoredValue(key));

        defaults->set(key, 0.25);
        EXPECT_EQ(defaults->doubleValue(key), 0.25);
        EXPECT_TRUE(defaults->hasStoredValue(key));

        // Removing uncovers the registered 0.5 again; it does not leave the key without an answer.
        defaults->remove(key);
        EXPECT_FALSE(defaults->hasStoredValue(key));
        EXPECT_EQ(defaults->object(key), PlistValue(0.5));

        // A later registration replaces the fallback of that key only.
        defaults->registerDefaults({ { key, 0.75 }, { QStringLiteral("VT.other"), true } });
        EXPECT_EQ(defaults->object(key), PlistValue(0.75));

        // Setting an invalid value removes too.
        defaults->set(key, 0.1);
        // The 0.1 set just before gives this call something to remove; without it the check below
        // would pass even if the call did nothing.
        defaults->set(key, PlistValue());
        EXPECT_FALSE(defaults->hasStoredValue(key));
        ASSERT_TRUE(defaults->sync());
    }
    // The new store has had no registration, so a valid answer for either key here would mean that
    // a fallback had leaked into the file.
    auto reopened = open();
    EXPECT_FALSE(reopened->object(key).isValid());
    EXPECT_FALSE(reopened->object(QStringLiteral("VT.other")).isValid());
}

// One stored value and what each typed read must make of it. In the last field nullopt means the
// value has no string form, which differs from a string with no characters.
struct Conversion {
    const char* name;
    PlistValue value;
    bool boolValue;
    std::int64_t integer;
    double doubleValue;
    std::optional<QString> string;
};

TEST_F(UserDefaultsTest, TypedReadsConvertAsThePlatformDoes)
{
    // Reals are cut toward zero for integer(), so -2.9 gives -2, and values out of range stop at
    // the int64 limits, so 1e300 gives kInt64Max; NaN gives 0. Strings are read as far as they
    // parse, separately for each type: "+2.5e3" is the integer 2, since reading stops at the
    // point, but the double 2500. As a bool, any nonzero number is true, even 0.5, whereas the
    // string "-0.5" is false.
    const Conversion table[] = {
        { "missing", PlistValue(), false, 0, 0, std::nullopt },
        { "true", true, true, 1, 1, QStringLiteral("1") },
        { "false", false, false, 0, 0, QStringLiteral("0") },
        { "int 0", 0, false, 0, 0, QStringLiteral("0") },
        { "int -7", -7, true, -7, -7, QStringLiteral("-7") },
        { "int max", kInt64Max, true, kInt64Max, 9223372036854775807.0,
            QStringLiteral("9223372036854775807") },
        { "uint64 max", PlistValue(kUInt64Max), true, kInt64Max, 18446744073709551615.0,
            QStringLiteral("18446744073709551615") },
        { "real 2.9", 2.9, true, 2, 2.9, QStringLiteral("2.9") },
        { "real -2.9", -2.9, true, -2, -2.9, QStringLiteral("-2.9") },
        { "real 0.5", 0.5, true, 0, 0.5, QStringLiteral("0.5") },
        { "real 0", 0.0, false, 0, 0, QStringLiteral("0") },
        { "real 1e300", 1e300, true, kInt64Max, 1e300, QStringLiteral("1e+300") },
        { "real -1e300", -1e300, true, kInt64Min, -1e300, QStringLiteral("-1e+300") },
        { "real 2^63", 9223372036854775808.0, true, kInt64Max, 9223372036854775808.0,
            QStringLiteral("9223372036854776000") },
        { "real inf", kInf, true, kInt64Max, kInf, QStringLiteral("inf") },
        { "real NaN", kNaN, true, 0, kNaN, QStringLiteral("nan") },
        { "string YES", "YES", true, 0, 0, QStringLiteral("YES") },
        { "string yes", "yes", true, 0, 0, QStringLiteral("yes") },
        { "string true", "true", true, 0, 0, QStringLiteral("true") },
        { "string TRUE", "TRUE", true, 0, 0, QStringLiteral("TRUE") },
        { "string 1", "1", true, 1, 1, QStringLiteral("1") },
        { "string padded 007", "  007", true, 7, 7, QStringLiteral("  007") },
        { "string -3", "-3", true, -3, -3, QStringLiteral("-3") },
        { "string NO", "NO", false, 0, 0, QStringLiteral("NO") },
        { "string false", "false", false, 0, 0, QStringLiteral("false") },
        { "string 0", "0", false, 0, 0, QStringLiteral("0") },
        { "string empty", "", false, 0, 0, QString() },
        { "string 3.75 trailing", "3.75 px", true, 3, 3.75, QStringLiteral("3.75 px") },
        { "string +2.5e3", "+2.5e3", true, 2, 2500, QStringLiteral("+2.5e3") },
        { "string -0.5", "-0.5", false, 0, -0.5, QStringLiteral("-0.5") },
        { "string huge", "99999999999999999999", true, kInt64Max, 1e20,
            QStringLiteral("99999999999999999999") },
        { "string -huge", "-99999999999999999999", true, kInt64Min, -1e20,
            QStringLiteral("-99999999999999999999") },
        { "string 1e999", "1e999", true, 1, kInf, QStringLiteral("1e999") },
        { "string word", "maybe", false, 0, 0, QStringLiteral("maybe") },
        { "date", PlistDate { 10.5 }, false, 0, 0, std::nullopt },
        { "data", QByteArray("1"), false, 0, 0, std::nullopt },
        { "array", PlistValue::Array { 1 }, false, 0, 0, std::nullopt },
        { "dictionary", PlistValue::Dictionary { { "a", 1 } }, false, 0, 0, std::nullopt },
    };
    auto defaults = open();
    for (const Conversion& row : table) {
        SCOPED_TRACE(row.name);
        const QString key = QStringLiteral("VT.case.") + QString::fromUtf8(row.name);
        // Each row has its own key, so no row can see the value of another. In the "missing" row
        // the value is invalid, so this call stores nothing and the reads below meet an absent
        // key.
        defaults->set(key, row.value);
        EXPECT_EQ(defaults->boolValue(key), row.boolValue);
        EXPECT_EQ(defaults->integer(key), row.integer);
        // NaN compares unequal even to itself, so EXPECT_EQ could not pass for that row.
        if (std::isnan(row.doubleValue)) {
            EXPECT_TRUE(std::isnan(defaults->doubleValue(key)));
            EXPECT_TRUE(std::isnan(defaults->floatValue(key)));
        } else {
            EXPECT_EQ(defaults->doubleValue(key), row.doubleValue);
            // The expected value is narrowed to float first: the float nearest to 2.9 is not equal
            // to the double 2.9. For 1e300, beyond the float range, IEEE narrowing makes the
            // expected value infinity.
            EXPECT_EQ(defaults->floatValue(key), float(row.doubleValue));
        }
        EXPECT_EQ(defaults->string(key), row.string);
    }
}

TEST_F(UserDefaultsTest, ContainerReadsAnswerOnlyForTheirType)
{
    auto defaults = open();
    const PlistValue::Array array { 1, "two" };
    const PlistValue::Dictionary dictionary { { "k", true } };
    // The length is passed because the data starts with a zero byte, at which a plain C string
    // would end.
    defaults->set(QStringLiteral("VT.data"), QByteArray("\x00\x01", 2));
    defaults->set(QStringLiteral("VT.date"), PlistDate { 42.25 });
    defaults->set(QStringLiteral("VT.array"), array);
    defaults->set(QStringLiteral("VT.dict"), dictionary);
    defaults->set(QStringLiteral("VT.string"), "text");

    EXPECT_EQ(defaults->data(QStringLiteral("VT.data")), QByteArray("\x00\x01", 2));
    EXPECT_EQ(defaults->date(QStringLiteral("VT.date")), PlistDate { 42.25 });
    EXPECT_EQ(defaults->array(QStringLiteral("VT.array")), array);
    EXPECT_EQ(defaults->dictionary(QStringLiteral("VT.dict")), dictionary);

    // Each read is tried on all six keys and must answer for exactly one. "VT.string" shows that
    // text is not converted to a container, and "VT.none" that a missing key gives no value
    // instead of an empty one.
    for (const char* other : { "VT.data", "VT.date", "VT.array", "VT.dict", "VT.string", "VT.none" }) {
        SCOPED_TRACE(other);
        const QString key = QString::fromUtf8(other);
        EXPECT_EQ(defaults->data(key).has_value(), key == QLatin1String("VT.data"));
        EXPECT_EQ(defaults->date(key).has_value(), key == QLatin1String("VT.date"));
        EXPECT_EQ(defaults->array(key).has_value(), key == QLatin1String("VT.array"));
        EXPECT_EQ(defaults->dictionary(key).has_value(), key == QLatin1String("VT.dict"));
    }
}

TEST_F(UserDefaultsTest, EveryTypeRoundTripsExactlyThroughTheFile)
{
    QByteArray allBytes;
    // Covers every byte value, including zero and bytes that cannot stand in UTF-8 text, so data
    // cannot be saved as a plain JSON string.
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    // The values sit where a JSON number loses something: integers beyond 2^53 do not all fit a
    // double, kInt64Max + 1 fits only the unsigned type, and infinity and NaN have no JSON
    // literal. "real.one" and "real.integral" have no fraction and must still come back as reals.
    // Negative dates lie before 2001, and one nested dictionary has an empty key.
    const QMap<QString, PlistValue> values {
        { "bool.true", true },
        { "bool.false", false },
        { "int.zero", 0 },
        { "int.max", kInt64Max },
        { "int.min", kInt64Min },
        { "int.uint64max", PlistValue(kUInt64Max) },
        { "int.above int64", PlistValue(std::uint64_t(kInt64Max) + 1) },
        { "real.tenth", 0.1 },
        { "real.one", 1.0 },
        { "real.third", 1.0 / 3.0 },
        { "real.big", 1e300 },
        { "real.tiny", 5e-324 },
        { "real.integral", 12345678901234568.0 },
        { "real.inf", kInf },
        { "real.-inf", -kInf },
        { "real.nan", kNaN },
        { "string.empty", "" },
        { "string.text", QStringLiteral("Grüße, \"quoted\"\n\t✓ 🌍") },
        { "date.exact", PlistDate { 123456789.123456789 } },
        { "date.negative", PlistDate { -978307200.000001 } },
        { "data.empty", QByteArray() },
        { "data.bytes", allBytes },
        { "array.empty", PlistValue::Array {} },
        { "array.mixed", PlistValue::Array { true, 1, "1", 1.5, PlistValue::Array { PlistDate { 0.5 } } } },
        { "dict.empty", PlistValue::Dictionary {} },
        { "dict.nested",
            PlistValue::Dictionary { { "a", PlistValue::Dictionary { { "b", PlistValue(kUInt64Max) } } },
                { "", QByteArray("x") } } },
        { "uid", PlistUID { 7 } },
    };
    {
        auto defaults = open();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults->set(it.key(), it.value());
        ASSERT_TRUE(defaults->sync());
    }
    auto reopened = open();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // For the "real.nan" entry to pass, PlistValue equality must count NaN as equal to NaN,
        // unlike the plain double comparison.
        EXPECT_EQ(reopened->object(it.key()), it.value());
    }
    // Equality does not see the sign of zero.
    {
        // There is no sync() here: the store is written by its destructor at the end of the block,
        // so the block must close before the file is opened again.
        auto defaults = open();
        defaults->set(QStringLiteral("real.-0"), -0.0);
        defaults->set(QStringLiteral("date.-0"), PlistDate { -0.0 });
    }
    reopened = open();
    EXPECT_TRUE(std::signbit(reopened->doubleValue(QStringLiteral("real.-0"))));
    // The fallback date is positive, so a missing date fails the sign check instead of passing by
    // accident.
    EXPECT_TRUE(
        std::signbit(reopened->date(QStringLiteral("date.-0")).value_or(PlistDate { 1 }).secondsSince2001));
    // Only the target is left in the folder; no temporary files.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "Defaults.json" });
}

TEST_F(UserDefaultsTest, DestructorWritesPendingChanges)
{
    // The temporary store is destroyed at the end of this statement, so its destructor has saved
    // the value before the next line opens the file.
    open()->set(QStringLiteral("VT.flushed"), 3);
    EXPECT_EQ(open()->integer(QStringLiteral("VT.flushed")), 3);
}

// Captures what the store logs while it runs.
QString loggedWhile(const std::function<void()>& work)
{
    // The capture sees only what goes to stderr, so the echo has to be on before the work runs; it
    // stays on afterwards. googletest allows one stderr capture at a time, so the work must not
    // call this function again.
    Log::setEchoToStderr(true);
    ::testing::internal::CaptureStderr();
    work();
    return QString::fromStdString(::testing::internal::GetCapturedStderr());
}

TEST_F(UserDefaultsTest, DamagedFileIsKeptAsideAndStartsEmpty)
{
    // The cases include a cut-off object, valid JSON whose top level is an array instead of an
    // object, and bytes that are not valid UTF-8.
    const QByteArray cases[] = { "{\"VT.a\": {\"int\": 1", "[{\"int\": 1}]", "", "\xff\xfe garbage" };
    for (const QByteArray& damaged : cases) {
        SCOPED_TRACE(damaged.toStdString());
        // Clears the copy kept by the previous case, so that the one read below must come from
        // this case. In the first round there is nothing to remove.
        QFile::remove(m_folder.file(QStringLiteral("Defaults.damaged.json")));
        ASSERT_TRUE(m_folder.write(QStringLiteral("Defaults.json"), damaged));
        // Declared outside the lambda so the store outlives the capture; only the messages from
        // loading are counted.
        std::unique_ptr<UserDefaults> defaults;
        const QString log = loggedWhile([&] { defaults = open(); });

        // A file that cannot be read as a whole gives one error in total, unlike single bad
        // entries, which are reported one by one.
        EXPECT_EQ(log.count(QStringLiteral("VT-ERROR")), 1) << log.toStdString();
        EXPECT_FALSE(defaults->object(QStringLiteral("VT.a")).isValid());
        EXPECT_EQ(m_folder.read(QStringLiteral("Defaults.damaged.json")), damaged);

        // Saving replaces the damaged file and leaves the copy alone.
        defaults->set(QStringLiteral("VT.b"), 2);
        ASSERT_TRUE(defaults->sync());
        defaults.reset();
        EXPECT_EQ(open()->integer(QStringLiteral("VT.b")), 2);
        EXPECT_EQ(m_folder.read(QStringLiteral("Defaults.damaged.json")), damaged);
    }
}

// Run as an ordinary user by UserDefaultsAsUserTest below (root may write any folder).
TEST_F(UserDefaultsTest, SettingsTheUserMayNotWriteStayInMemoryAndTheSaveSaysSo)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any folder";
    struct Case {
        const char* name;
        const char* file; // in the closed folder
        const char* existing; // what is there already; none when null
    };
    // In the first case the file lies in a subfolder that does not exist, so saving fails at
    // making it. In the second the file can be loaded, but putting a new one in its place needs
    // write access to the folder.
    const Case cases[] = {
        { "the settings folder cannot be made", "Vantorelle/Defaults.json", nullptr },
        { "the settings file cannot be replaced", "Defaults.json", "{\"VT.a\": {\"int\": 1}}" },
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        const QString path = folder.file(QLatin1String(c.file));
        if (c.existing) {
            ASSERT_TRUE(folder.write(QLatin1String(c.file), c.existing));
        }
        const QByteArray closed = QFile::encodeName(folder.path());
        // 0555 leaves reading and searching allowed but stops entries being created, renamed or
        // removed. It must come after the existing file is written, and needs a folder of the
        // case's own.
        ASSERT_EQ(::chmod(closed.constData(), 0555), 0);
        // The folder gets its write permission back at the end of the loop body, before this store
        // and then the folder are destroyed, in that order.
        UserDefaults defaults(path);
        defaults.set(QStringLiteral("VT.a"), 2);
        const QString log = loggedWhile([&] { EXPECT_FALSE(defaults.sync()) << c.name; });
        EXPECT_EQ(log.count(QStringLiteral("VT-ERROR Could not save the settings to ") + path), 1)
            << c.name << ": " << log.toStdString();
        EXPECT_EQ(defaults.integer(QStringLiteral("VT.a")), 2) << c.name;
        // QByteArray made from a null pointer is empty, so for the case without an existing file
        // this expects nothing to be read.
        EXPECT_EQ(folder.read(QLatin1String(c.file)), QByteArray(c.existing)) << c.name;
        // Folders and hidden files are listed too, so a half-made settings folder or a leftover
        // temporary file would show up.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            c.existing ? QStringList { QLatin1String(c.file) } : QStringList())
            << c.name;
        ::chmod(closed.constData(), 0700);
    }
}

TEST(UserDefaultsAsUserTest, SettingsAnOrdinaryUserMayNotWriteStayInMemoryAndTheSaveSaysSo)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    // The text is the suite and test name joined by a dot, so it has to change whenever the test
    // above is renamed or moved to another suite.
    EXPECT_TRUE(user.run(
        { QStringLiteral("UserDefaultsTest.SettingsTheUserMayNotWriteStayInMemoryAndTheSaveSaysSo") }));
}

TEST_F(UserDefaultsTest, UnreadableEntriesAreSkippedOneByOne)
{
    // Valid JSON as a whole, with two good entries around eight that each break a different rule.
    // A value must be an object with exactly one known tag, and its content must fit that tag: 1.5
    // is no integer and "@" is not in the base64 alphabet. In "VT.badInside" one bad element costs
    // the whole array, not just that element.
    const QByteArray file = R"({
        "VT.good": {"int": 5},
        "VT.unknownTag": {"colour": "red"},
        "VT.twoTags": {"int": 1, "bool": true},
        "VT.notTagged": 5,
        "VT.wrongKind": {"bool": "yes"},
        "VT.fraction": {"int": 1.5},
        "VT.badText": {"int": "12a"},
        "VT.badBase64": {"data": "@@@"},
        "VT.badInside": {"array": [{"int": 1}, {"what": 2}]},
        "VT.alsoGood": {"string": "kept"}
    })";
    ASSERT_TRUE(m_folder.write(QStringLiteral("Defaults.json"), file));
    std::unique_ptr<UserDefaults> defaults;
    const QString log = loggedWhile([&] { defaults = open(); });

    EXPECT_EQ(defaults->object(QStringLiteral("VT.good")), PlistValue(5));
    EXPECT_EQ(defaults->object(QStringLiteral("VT.alsoGood")), PlistValue("kept"));
    const QStringList skipped { "VT.unknownTag", "VT.twoTags", "VT.notTagged", "VT.wrongKind", "VT.fraction",
        "VT.badText", "VT.badBase64", "VT.badInside" };
    for (const QString& key : skipped) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(defaults->hasStoredValue(key));
        // The quotes are part of the search, so the message must name the exact key and not merely
        // a longer one containing it.
        EXPECT_TRUE(log.contains(QLatin1Char('"') + key + QLatin1Char('"')));
    }
    EXPECT_EQ(log.count(QStringLiteral("VT-ERROR")), skipped.size());
    // The file parsed, so no copy is set aside; that is kept for files unreadable as a whole.
    EXPECT_FALSE(QFile::exists(m_folder.file(QStringLiteral("Defaults.damaged.json"))));
}

TEST_F(UserDefaultsTest, ConcurrentWritersEndWithTheLastValueOfEachKey)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    auto defaults = open();
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while earlier threads
        // are still running; the store is shared by reference.
        writers.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                defaults->set(QStringLiteral("VT.thread%1.count").arg(t), round);
                defaults->set(QStringLiteral("VT.thread%1.text").arg(t), QString::number(round));
                // Every write to the shared key has its own number: thread 2 in round 5 writes 2 *
                // 300 + 5 = 605.
                defaults->set(QStringLiteral("VT.shared"), t * kRounds + round);
                // The last round is 299, and 299 % 7 is 5, so the final text is not removed and
                // must be "299" at the end. With a kRounds such as 302 the last round, 301, would
                // be a multiple of 7 and the text check below would fail.
                if (round % 7 == 0)
                    defaults->remove(QStringLiteral("VT.thread%1.text").arg(t));
            }
        });
    }
    // All writers must be done before sync(), or the file could miss their last values.
    for (auto& writer : writers)
        writer.join();
    ASSERT_TRUE(defaults->sync());
    // Which thread writes the shared key last is not fixed, so the test takes the winner from
    // memory and only requires the file to agree.
    const PlistValue shared = defaults->object(QStringLiteral("VT.shared"));

    auto reopened = open();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(reopened->object(QStringLiteral("VT.thread%1.count").arg(t)), PlistValue(kRounds - 1));
        EXPECT_EQ(reopened->object(QStringLiteral("VT.thread%1.text").arg(t)),
            PlistValue(QString::number(kRounds - 1)));
    }
    EXPECT_EQ(reopened->object(QStringLiteral("VT.shared")), shared);
}

TEST_F(UserDefaultsTest, ChangesAreSignalledOnTheMainThread)
{
    auto defaults = open();
    QStringList keys;
    bool allOnMain = true;
    // Connected without a context object, the lambda runs directly in the thread that emits, so it
    // records the emitting thread itself. It appends to the list without a lock, which relies on
    // that thread being the main one. A QCoreApplication must already exist.
    QObject::connect(defaults.get(), &UserDefaults::changed, [&](const QString& key) {
        allOnMain = allOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        keys << key;
    });

    defaults->set(QStringLiteral("VT.main"), 1);
    EXPECT_EQ(keys, QStringList { "VT.main" }); // at once when changed on the main thread
    defaults->set(QStringLiteral("VT.main"), 1); // same value: no change
    defaults->remove(QStringLiteral("VT.never")); // nothing stored: no change
    defaults->remove(QStringLiteral("VT.main"));
    // The two entries are the first set and the remove that took the value away; the signal
    // carries the key alone and does not tell which happened.
    EXPECT_EQ(keys, (QStringList { "VT.main", "VT.main" }));

    std::thread([&] { defaults->set(QStringLiteral("VT.worker"), true); }).join();
    // The main thread is blocked in join() while the worker sets the value, so the signal can
    // arrive only afterwards. The third entry is the worker's, after the two above.
    ASSERT_TRUE(test::waitUntil([&] { return keys.size() == 3; }));
    EXPECT_EQ(keys.last(), QStringLiteral("VT.worker"));
    EXPECT_TRUE(allOnMain);
}

} // namespace
} // namespace vt
