/*
 * Runs the map update check from end to end against canned answers, then looks at the returned
 * report and at the folder on disk. The fixture holds an empty root folder, a service description,
 * a fake network and one zip of fixed zones. A test fills the state behind fake.shared first,
 * passes fake.operations() to check(), and reads counters and request headers back from the same
 * state. The parser and the printed form of failures are tested directly, without a check.
 */
#include "timezones/TimeZoneUpdates.h"

#include "TimeZoneDataFixtures.h"
#include "platform/Log.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneMap.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using namespace TimeZoneUpdates;
using test::FakeNetwork;
using Kind = Failure::Kind;

// A fixed clock makes the expected times exact: a wait of 120 seconds must end at 12:02 UTC and
// the default hour at 13:00 UTC.
const QDateTime kNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// GoogleTest builds a new fixture for each TEST_F, so folders and fake state never pass from one
// test to another. Within a test they do persist, which matters where a loop or a sequence runs
// several checks.
class TimeZoneUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEchoToStderr(false); }
    void TearDown() override { Log::setEchoToStderr(true); }

    test::TempFolder root;
    Service service = test::testService();
    FakeNetwork fake;
    const QByteArray archive = test::mapZip(test::fixedZones());

    // Leaves known and etag unset, as on a first check. The default 2024a is older than the 2026a
    // used by the install tests, so those releases count as newer.
    CheckInput input(const QString& current = QStringLiteral("2024a"))
    {
        CheckInput in;
        in.current = current;
        in.root = root.path();
        in.now = kNow;
        return in;
    }

    // Announces the size and digest of archive and also serves archive, so the two agree. A test
    // that wants a mismatch must replace file after this call, because the call sets it again.
    void answerRelease(const QString& version, bool withDigest = true)
    {
        fake.shared->answer
            = { 200, test::releaseBody(service, version, archive, withDigest), { { "etag", "\"e1\"" } } };
        fake.shared->file = archive;
    }

    // Hidden entries are listed too, so a working folder whose name starts with a dot would still
    // show up. A maps folder that does not exist gives an empty list, the same as an empty one.
    QStringList leftovers() const
    {
        return QDir(mapsFolder(root.path()))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(TimeZoneUpdatesTest, ReadsAUsableRelease)
{
    // The qualified name is needed here: the new variable is already in scope in its own
    // initializer and would hide the function.
    const auto release = TimeZoneUpdates::release(test::releaseBody(service, "2026a", archive), service);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, "2026a");
    EXPECT_EQ(release->date, "2026-05-04");
    EXPECT_EQ(release->assetURL, test::assetURL(service, "2026a"));
    EXPECT_EQ(release->assetSize, archive.size());
    EXPECT_EQ(release->sha256, test::hexSha256(archive));
    // The coded form keeps it whole.
    EXPECT_EQ(Release::decoded(release->encoded()), release);
    // Without a digest the key must be absent from the JSON, not present with an empty value, and
    // decoding must give back an empty optional.
    Release noDigest = *release;
    noDigest.sha256.reset();
    EXPECT_FALSE(QJsonDocument::fromJson(noDigest.encoded()).object().contains("sha256"));
    EXPECT_EQ(Release::decoded(noDigest.encoded()), noDigest);
}

// Each table entry spoils a single field of one base object, so a refusal can be put down to that
// field. The accepted variants at the end show that the rest of the base is usable.
TEST_F(TimeZoneUpdatesTest, RefusesReleasesThatAreNotUsable)
{
    const auto base = test::releaseObject(service, "2026a", archive, std::nullopt);
    const QString asset = test::assetURL(service, "2026a").toString();
    // Keeps the trailing slash, so a file name can be appended directly to stay within the folder
    // of release 2026a.
    const QString assetDir = asset.left(asset.lastIndexOf(u'/') + 1);
    // Qt's JSON values are copies, so the changed asset has to be written back into the array and
    // the array into the object. Index 1 is the entry that carries the archive; renaming it is
    // enough to leave the release without one.
    const auto withAsset = [&](const char* key, const QJsonValue& value) {
        QJsonObject object = base;
        QJsonArray assets = object["assets"].toArray();
        QJsonObject asset = assets[1].toObject();
        asset[key] = value;
        assets[1] = asset;
        object["assets"] = assets;
        return object;
    };
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject object = base;
        object[key] = value;
        return object;
    };
    // The URL cases move away from the expected address one step at a time: scheme, host, path,
    // query, fragment, user name, file and release. Even a bare "?" counts as a query.
    // QString(asset) makes a copy because replace() edits in place and asset is const.
    const QList<std::pair<const char*, QJsonObject>> cases = {
        { "draft", with("draft", true) },
        { "prerelease", with("prerelease", true) },
        { "tag not a version", with("tag_name", "v2026a") },
        { "no archive", withAsset("name", "other-name.zip") },
        { "plain http",
            withAsset("browser_download_url", "http://downloads.test/boundaries/releases/download/a.zip") },
        { "other host",
            withAsset("browser_download_url", "https://evil.test/boundaries/releases/download/a.zip") },
        { "outside the path", withAsset("browser_download_url", "https://downloads.test/other/a.zip") },
        { "query", withAsset("browser_download_url", asset + "?name=x") },
        { "empty query", withAsset("browser_download_url", asset + "?") },
        { "fragment", withAsset("browser_download_url", asset + "#part") },
        { "fragment made of hashes",
            withAsset("browser_download_url", assetDir + "timezones-###with-oceans") },
        { "user name", withAsset("browser_download_url", QString(asset).replace("://", "://me@")) },
        { "path only starts with the download path", withAsset("browser_download_url", asset + ".old") },
        { "other file of the release", withAsset("browser_download_url", assetDir + "other.zip") },
        { "other release", withAsset("browser_download_url", QString(asset).replace("/2026a/", "/2025z/")) },
        { "deeper", withAsset("browser_download_url", assetDir + "x/" + archiveName) },
        { "dot segments", withAsset("browser_download_url", assetDir + "x/../" + archiveName) },
        { "encoded slash",
            withAsset("browser_download_url", QString(asset).replace("/2026a/", "/2026a%2F")) },
        { "size 0", withAsset("size", 0) },
        { "size too large", withAsset("size", double(maxArchiveSize) + 1) },
        { "size not whole", withAsset("size", 12.5) },
        { "bad date", with("published_at", "yesterday, about noon") },
        { "short date", with("published_at", "2026-05") },
    };
    for (const auto& [name, object] : cases)
        EXPECT_FALSE(TimeZoneUpdates::release(QJsonDocument(object).toJson(), service)) << name;
    // The first text is valid JSON but an array instead of an object; the second does not parse at
    // all.
    EXPECT_FALSE(TimeZoneUpdates::release("[1,2]", service));
    EXPECT_FALSE(TimeZoneUpdates::release("not json", service));
    // Other values of draft and prerelease, and the largest size, are fine.
    EXPECT_TRUE(TimeZoneUpdates::release(QJsonDocument(with("draft", "yes")).toJson(), service));
    // The limit is inclusive: maxArchiveSize passes, while one byte more is refused in the table
    // above.
    EXPECT_TRUE(
        TimeZoneUpdates::release(QJsonDocument(withAsset("size", double(maxArchiveSize))).toJson(), service));
}

// An unusable digest does not make the release unusable. It is dropped, and the release reads as
// if none had been announced.
TEST_F(TimeZoneUpdatesTest, DigestForms)
{
    const QString hex = test::hexSha256(archive);
    // Upper case is accepted but stored as lower case. Of the refused forms, 63 digits is too
    // short, and 63 digits plus "g" has the right length but is not hexadecimal.
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        { "sha256:" + hex, hex },
        { "sha256:" + hex.toUpper(), hex },
        { "sha256:" + hex.left(63), std::nullopt },
        { "sha512:" + hex, std::nullopt },
        { "sha256:" + hex.left(63) + "g", std::nullopt },
    };
    for (const auto& [digest, expected] : cases) {
        const auto release = TimeZoneUpdates::release(
            QJsonDocument(test::releaseObject(service, "2026a", archive, digest)).toJson(), service);
        ASSERT_TRUE(release) << digest.toStdString();
        EXPECT_EQ(release->sha256, expected) << digest.toStdString();
    }
}

// None of these answers brings a usable release, so the report must hand back the known release
// and the old etag unchanged; otherwise one failed check would lose them.
TEST_F(TimeZoneUpdatesTest, AnswersWithoutANewMap)
{
    struct Case {
        const char* name;
        Answer answer;
        std::variant<Outcome, Failure> result;
        std::optional<QDateTime> retryAfter;
    };
    // The wait comes from retry-after in seconds if that is readable, then from the reset time,
    // then from a default of one hour. A 403 counts as a rate limit only when the limit headers
    // say so, while a 429 does without any. The reset 1780000000 is 28 May 2026, 20:26:40 UTC,
    // which lies before kNow and is still passed on as it is.
    const QList<Case> cases = {
        { "offline", { 0, {}, {} }, Failure::of(Kind::offline), std::nullopt },
        { "304", { 304, {}, {} }, Outcome::newest(), std::nullopt },
        { "403 without limit headers", { 403, {}, {} }, Failure::of(Kind::badAnswer, "HTTP 403"),
            std::nullopt },
        { "403 at the limit",
            { 403, {}, { { "x-ratelimit-remaining", "0" }, { "x-ratelimit-reset", "1780000000" } } },
            Failure::of(Kind::rateLimited), QDateTime::fromSecsSinceEpoch(1780000000, Qt::UTC) },
        { "403 with a reset only", { 403, {}, { { "x-ratelimit-reset", "1780000000" } } },
            Failure::of(Kind::rateLimited), QDateTime::fromSecsSinceEpoch(1780000000, Qt::UTC) },
        { "429 without headers", { 429, {}, {} }, Failure::of(Kind::rateLimited), kNow.addSecs(3600) },
        { "429 retry-after wins",
            { 429, {}, { { "retry-after", "120" }, { "x-ratelimit-reset", "1780000000" } } },
            Failure::of(Kind::rateLimited), kNow.addSecs(120) },
        { "429 with a date form", { 429, {}, { { "retry-after", "Wed, 21 Oct 2015 07:28:00 GMT" } } },
            Failure::of(Kind::rateLimited), kNow.addSecs(3600) },
        { "500", { 500, {}, {} }, Failure::of(Kind::badAnswer, "HTTP 500"), std::nullopt },
        { "201", { 201, {}, {} }, Failure::of(Kind::badAnswer, "HTTP 201"), std::nullopt },
        { "200 not a release", { 200, "{}", {} },
            Failure::of(Kind::badAnswer, "not a release with timezones-with-oceans.shapefile.zip"),
            std::nullopt },
    };
    const Release known { "2023d", "2023-12-01", test::assetURL(service, "2023d"), 10, std::nullopt };
    for (const Case& c : cases) {
        fake.shared->answer = c.answer;
        CheckInput in = input();
        in.known = known;
        in.etag = "\"old\"";
        const Report report = check(in, fake.operations(), service);
        EXPECT_EQ(report.result, c.result) << c.name;
        EXPECT_EQ(report.retryAfter, c.retryAfter) << c.name;
        EXPECT_EQ(report.latest, known) << c.name;
        EXPECT_EQ(report.etag, "\"old\"") << c.name;
        EXPECT_FALSE(report.installed) << c.name;
    }
    // The counter runs across the whole loop, so this covers every case at once.
    EXPECT_EQ(fake.shared->downloads, 0);
}

TEST_F(TimeZoneUpdatesTest, AReleaseNotNewerIsTheNewest)
{
    answerRelease("2024a");
    // Removes the etag that answerRelease() put in, so that the report can be seen to have none.
    fake.shared->answer.headers.clear();
    const Report report = check(input("2024a"), fake.operations(), service);
    // The outer parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. The variant is spelled out because its comparison operator does not
    // convert a plain Outcome.
    EXPECT_EQ(report.result, (std::variant<Outcome, Failure>(Outcome::newest())));
    ASSERT_TRUE(report.latest);
    EXPECT_EQ(report.latest->version, "2024a");
    EXPECT_FALSE(report.etag); // the answer had none
    EXPECT_EQ(fake.shared->downloads, 0);
}

// The etag may be sent while the known release equals the current map, 2024a, since "not changed"
// then means nothing to do. Once the known one is 2024b, a 304 would be reported as newest
// although a newer map exists, so the full answer is asked for.
TEST_F(TimeZoneUpdatesTest, ConditionalRequestOnlyWhileTheKnownReleaseIsNotNewer)
{
    fake.shared->answer = { 304, {}, {} };
    CheckInput in = input("2024a");
    in.etag = "\"tag\"";
    in.known = Release { "2024a", "2024-01-01", test::assetURL(service, "2024a"), 10, std::nullopt };
    check(in, fake.operations(), service);
    EXPECT_EQ(fake.shared->lastHeaders.value("If-None-Match"), "\"tag\"");
    EXPECT_EQ(fake.shared->lastHeaders.value("Accept"), service.acceptType);
    EXPECT_EQ(fake.shared->lastHeaders.value(service.versionHeader), "2022-11-28");
    in.known->version = "2024b";
    check(in, fake.operations(), service);
    EXPECT_FALSE(fake.shared->lastHeaders.contains("If-None-Match"));
}

TEST_F(TimeZoneUpdatesTest, InstallsANewerMap)
{
    answerRelease("2026a");
    const Report report = check(input(), fake.operations(), service);
    // An assertion that stops the test, because the lines below dereference report.installed.
    ASSERT_EQ(report.result, (std::variant<Outcome, Failure>(Outcome::installed("2026a"))));
    EXPECT_EQ(report.etag, "\"e1\"");
    ASSERT_TRUE(report.installed);
    EXPECT_EQ(report.installed->info.mapVersion, "2026a");
    EXPECT_EQ(report.installed->info.mapDate, "2026-05-04");
    // The date is the local one, so the expected value is converted the same way. At UTC+12 noon
    // UTC is already midnight of 2 June, and a written-out date would fail there.
    EXPECT_EQ(report.installed->info.made, kNow.toLocalTime().toString("yyyy-MM-dd"));
    EXPECT_EQ(report.installed->mapPath, mapsFolder(root.path()) + "/2026a/timezone-map.bin");
    // The record holds the digest of the map, not of the archive.
    EXPECT_EQ(report.installed->info.sha256, test::hexSha256(test::readBytes(report.installed->mapPath)));
    EXPECT_TRUE(TimeZoneMap::fromFile(report.installed->mapPath));
    EXPECT_EQ(leftovers(), QStringList { "2026a" }); // no working or staging folder left
    // Reading the folder again must find the same record that the check returned.
    EXPECT_EQ(newestInstalled(root.path()), report.installed);
}

TEST_F(TimeZoneUpdatesTest, DownloadsThatAreNotTheAnnouncedArchive)
{
    struct Case {
        const char* name;
        QByteArray file;
        bool withDigest;
        bool downloadOK;
        Failure failure;
    };
    QByteArray tampered = archive;
    // Flipping one bit keeps the size, so the digest alone can reveal the change. The cast is
    // needed because ^ yields an int.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 1);
    // Without a digest the short file is caught by its size. The run of x has the announced size
    // and no digest, so it passes both tests and fails only when it is opened as a zip.
    const QList<Case> cases = {
        { "digest mismatch", tampered, true, true, Failure::of(Kind::badChecksum) },
        { "one byte short", archive.chopped(1), true, true, Failure::of(Kind::badChecksum) },
        { "one byte short, no digest", archive.chopped(1), false, true, Failure::of(Kind::badChecksum) },
        { "download failed", archive, true, false, Failure::of(Kind::downloadFailed) },
        { "not a zip", QByteArray(archive.size(), 'x'), false, true,
            Failure::of(Kind::conversionFailed, "the zip: no end of central directory") },
    };
    for (const Case& c : cases) {
        answerRelease("2026a", c.withDigest);
        // Must follow answerRelease(), which resets file. Both fields are set on every pass
        // because the fake state outlives a single case.
        fake.shared->file = c.file;
        fake.shared->downloadOK = c.downloadOK;
        const Report report = check(input(), fake.operations(), service);
        ASSERT_TRUE(report.failure()) << c.name;
        EXPECT_EQ(report.failure()->kind, c.failure.kind) << c.name;
        // For a failed conversion the text is held only to its prefix, which names the stage; the
        // rest of the message may change.
        if (c.failure.kind == Kind::conversionFailed) {
            EXPECT_TRUE(report.failure()->text.startsWith("the zip: "))
                << report.failure()->text.toStdString();
        }
        // The release was read correctly even though its download failed, so it and the new etag
        // are still reported.
        ASSERT_TRUE(report.latest) << c.name;
        EXPECT_EQ(report.latest->version, "2026a");
        EXPECT_EQ(report.etag, "\"e1\"");
        EXPECT_TRUE(leftovers().isEmpty()) << c.name << leftovers().join(",").toStdString();
    }
}

TEST_F(TimeZoneUpdatesTest, NoDigestMeansSizeAndPlacesOnly)
{
    answerRelease("2026a", false);
    EXPECT_TRUE(check(input(), fake.operations(), service).installed);
    // The download is held to the size the release announced.
    EXPECT_EQ(fake.shared->lastMaxBytes, archive.size());
}

TEST_F(TimeZoneUpdatesTest, ConvertedMapsMustPassThePlaceTest)
{
    QList<test::MapZone> zones = test::fixedZones();
    zones[2].zone = "Europe/Paris"; // London in the wrong zone
    // The announcement is built from the wrong zip itself, so size and digest match and the place
    // test is what stops it. answerRelease() would announce archive instead.
    const QByteArray wrong = test::mapZip(zones);
    fake.shared->answer = { 200, test::releaseBody(service, "2026a", wrong), {} };
    fake.shared->file = wrong;
    const Report report = check(input(), fake.operations(), service);
    EXPECT_EQ(report.result,
        (std::variant<Outcome, Failure>(
            Failure::of(Kind::checkFailed, "London gives Europe/Paris, not Europe/London"))));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(TimeZoneUpdatesTest, FreeSpace)
{
    // Room is needed for twice the archive plus a fixed margin. One byte less fails before
    // anything is downloaded, and exactly this amount is enough.
    const qint64 needed = 2 * archive.size() + freeSpaceMargin;
    answerRelease("2026a");
    fake.shared->free = needed - 1;
    EXPECT_EQ(check(input(), fake.operations(), service).result,
        (std::variant<Outcome, Failure>(Failure::of(Kind::noSpace))));
    EXPECT_EQ(fake.shared->downloads, 0);
    fake.shared->free = needed;
    EXPECT_TRUE(check(input(), fake.operations(), service).installed);
    // An unknown amount of free space does not block the update. The folder 2026a already exists
    // from the check above, and the check still reports an installed map.
    fake.shared->free.reset();
    EXPECT_TRUE(check(input("2025a"), fake.operations(), service).installed);
}

// The kind is followed by its text in parentheses and quotes, with inner quotes escaped by a
// backslash. Kinds without text print as the bare name, without empty parentheses.
TEST_F(TimeZoneUpdatesTest, PrintedFailures)
{
    EXPECT_EQ(Failure::of(Kind::badAnswer, "HTTP 500").printed(), "badAnswer(\"HTTP 500\")");
    EXPECT_EQ(Failure::of(Kind::checkFailed, "a \"b\"").printed(), "checkFailed(\"a \\\"b\\\"\")");
    EXPECT_EQ(Failure::of(Kind::badChecksum).printed(), "badChecksum");
    EXPECT_EQ(Failure::of(Kind::offline).printed(), "offline");
}

} // namespace
} // namespace vt
