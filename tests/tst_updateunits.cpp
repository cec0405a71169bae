// The plain units of the update check: version comparison, the rule for the
// server's address, and GET requests and downloads against a server on this
// computer.

#include "LoopbackHttpServer.h"

#include "update/UpdateServer.h"
#include "update/UpdateVersion.h"
#include "update/WebRequest.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(LoopbackHttpServer::Answer)

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

WebRequest::Limits shortLimits()
{
    WebRequest::Limits limits;
    limits.stallMs = 500;
    limits.totalMs = 3000;
    return limits;
}
} // namespace

class TestUpdateUnits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versions_data();
    void versions();
    void logFormRemovesThePoints();
    void serverAddresses_data();
    void serverAddresses();
    void environmentOverridesTheBuildSetting();
    void get_data();
    void get();
    void windowsStayLiveWhileWaiting();
    void download_data();
    void download();
};

void TestUpdateUnits::versions_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("isVersion");
    QTest::addColumn<bool>("newer");
    const auto row = [](const char* name, const char* candidate, const char* current, bool isVersion, bool newer) {
        QTest::newRow(name) << QString::fromLatin1(candidate) << QString::fromLatin1(current) << isVersion << newer;
    };
    row("next minor", "1.25", "1.24", true, true);
    row("same", "1.24", "1.24", true, false);
    row("older", "1.23", "1.24", true, false);
    row("1.10 is older than 2.0", "1.10", "2.0", true, false);
    row("2.0 is newer than 1.10", "2.0", "1.10", true, true);
    row("1.10 is newer than 1.9", "1.10", "1.9", true, true);
    row("trailing line break", "1.25\r\n", "1.24", true, true);
    row("white space around", " \t1.25 \n", "1.24", true, true);
    row("trailing zero part", "1.2.0", "1.2", true, false);
    row("third part", "1.2.1", "1.2", true, true);
    row("a web page", "<html>1.25</html>", "1.24", false, false);
    row("empty", "", "1.24", false, false);
    row("letters inside", "1.25b", "1.24", false, false);
    row("two points", "1..25", "1.24", false, false);
    row("negative", "-1.25", "1.24", false, false);
    row("line break inside", "1.\n25", "1.24", false, false);
    row("own version unknown", "1.25", "Version info not available", true, true);
}

void TestUpdateUnits::versions()
{
    QFETCH(QString, candidate);
    QFETCH(QString, current);
    QFETCH(bool, isVersion);
    QFETCH(bool, newer);
    QCOMPARE(UpdateVersion::isVersion(candidate), isVersion);
    QCOMPARE(UpdateVersion::isNewer(candidate, current), newer);
}

void TestUpdateUnits::logFormRemovesThePoints()
{
    QCOMPARE(UpdateVersion::withoutPoints(QStringLiteral("1.24")), QStringLiteral("124"));
    QCOMPARE(UpdateVersion::withoutPoints(QStringLiteral("1.10\r\n")), QStringLiteral("110"));
    QCOMPARE(UpdateVersion::withoutPoints(QString()), QString());
}

void TestUpdateUnits::serverAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("versionPage"); // empty: not used at all
    const auto row = [](const char* name, const char* address, const char* versionPage) {
        QTest::newRow(name) << QString::fromLatin1(address) << QString::fromLatin1(versionPage);
    };
    row("none", "", "");
    row("https", "https://maker.example", "https://maker.example/download/quarnel-editor-version.php");
    row("https with path and slash", "https://maker.example/shop/",
        "https://maker.example/shop/download/quarnel-editor-version.php");
    row("white space around", "  https://maker.example  ", "https://maker.example/download/quarnel-editor-version.php");
    row("plain http elsewhere", "http://maker.example", "");
    row("http on 127.0.0.1", "http://127.0.0.1:8080", "http://127.0.0.1:8080/download/quarnel-editor-version.php");
    row("http on 127.x", "http://127.3.2.1", "http://127.3.2.1/download/quarnel-editor-version.php");
    row("http on ::1", "http://[::1]:8080/", "http://[::1]:8080/download/quarnel-editor-version.php");
    row("http to a private address", "http://192.168.1.2", "");
    row("another scheme", "ftp://127.0.0.1", "");
    row("a file", "file:///tmp/x", "");
    row("query", "https://maker.example/?x=1", "");
    row("user and password", "https://user:secret@maker.example", "");
    row("not an address", "maker dot example", "");
}

void TestUpdateUnits::serverAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, versionPage);
    const UpdateServer server(address);
    QCOMPARE(server.isUsable(), !versionPage.isEmpty());
    QCOMPARE(server.url(UpdateServer::kEditorVersionPage).toString(), versionPage);
    // An unusable address gets one line for the log, and it says why.
    QCOMPARE(server.problem().isEmpty(), server.isUsable());
    if (!server.isUsable())
        QVERIFY(server.problem().startsWith(QStringLiteral("Version check skipped: ")));
}

void TestUpdateUnits::environmentOverridesTheBuildSetting()
{
    const QString build = QStringLiteral("https://build.example");
    const QString env = QStringLiteral("https://env.example");
    QCOMPARE(UpdateServer::fromSettings(build, false, QString()).url(QStringLiteral("/a")).host(),
             QStringLiteral("build.example"));
    QCOMPARE(UpdateServer::fromSettings(build, true, env).url(QStringLiteral("/a")).host(),
             QStringLiteral("env.example"));
    // Set but empty turns the check off, whatever the build says.
    QVERIFY(!UpdateServer::fromSettings(build, true, QString()).isUsable());
    QVERIFY(!UpdateServer::fromSettings(QString(), false, QString()).isUsable());
}

void TestUpdateUnits::get_data()
{
    QTest::addColumn<LoopbackHttpServer::Answer>("answer");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure"); // empty: only that it is not empty

    QTest::newRow("200") << LoopbackHttpServer::ok("1.25\n") << true << 200 << QByteArray("1.25\n") << QString();
    QTest::newRow("404") << LoopbackHttpServer::status(404, "Not Found") << true << 404 << QByteArray()
                         << QStringLiteral("Not Found");
    QTest::newRow("500") << LoopbackHttpServer::status(500, "Internal Server Error") << true << 500 << QByteArray()
                         << QStringLiteral("Internal Server Error");
    QTest::newRow("truncated") << LoopbackHttpServer::truncated("1.25") << false << 0 << QByteArray() << QString();
    QTest::newRow("silent") << LoopbackHttpServer::silent() << false << 0 << QByteArray()
                            << QStringLiteral("the server did not answer in time");
    QTest::newRow("too large") << LoopbackHttpServer::ok(QByteArray(70 * 1024, 'x')) << false << 0 << QByteArray()
                               << QStringLiteral("the answer is larger than 65536 bytes");
    LoopbackHttpServer::Answer moved = LoopbackHttpServer::status(302, "Found");
    moved.location = "/moved";
    QTest::newRow("redirect on this computer") << moved << true << 200 << QByteArray("1.30") << QString();
    LoopbackHttpServer::Answer loop = LoopbackHttpServer::status(302, "Found");
    loop.location = "/page";
    QTest::newRow("redirect loop") << loop << false << 0 << QByteArray()
                                   << QStringLiteral("the server redirected too often");
}

void TestUpdateUnits::get()
{
    QFETCH(LoopbackHttpServer::Answer, answer);
    QFETCH(bool, answered);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    server.serve(QStringLiteral("/page"), answer);
    server.serve(QStringLiteral("/moved"), LoopbackHttpServer::ok("1.30"));
    QNetworkAccessManager network;
    // An aborted or redirected request leaves objects to Qt's network thread,
    // which deletes them on its next turns; a manager destroyed before then
    // leaves them to the leak checker at exit.
    const auto settle = qScopeGuard([] { QTest::qWait(20); });

    const WebRequest::Reply reply =
        WebRequest::get(network, QUrl(server.baseUrl() + QStringLiteral("/page")), shortLimits());
    QCOMPARE(reply.answered, answered);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.cancelled);
    if (status == 200) {
        QVERIFY(reply.ok());
        QCOMPARE(reply.body, body);
        return;
    }
    QVERIFY(!reply.ok());
    if (failure.isEmpty())
        QVERIFY(!reply.failureText().isEmpty());
    else
        QCOMPARE(reply.failureText(), failure);
}

void TestUpdateUnits::windowsStayLiveWhileWaiting()
{
    LoopbackHttpServer server;
    server.serve(QStringLiteral("/page"), LoopbackHttpServer::silent());
    QNetworkAccessManager network;
    // An aborted or redirected request leaves objects to Qt's network thread,
    // which deletes them on its next turns; a manager destroyed before then
    // leaves them to the leak checker at exit.
    const auto settle = qScopeGuard([] { QTest::qWait(20); });
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);
    const WebRequest::Reply reply =
        WebRequest::get(network, QUrl(server.baseUrl() + QStringLiteral("/page")), shortLimits());
    QVERIFY(!reply.answered);
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
}

void TestUpdateUnits::download_data()
{
    QTest::addColumn<LoopbackHttpServer::Answer>("answer");
    QTest::addColumn<bool>("inMissingFolder");
    QTest::addColumn<QString>("error"); // empty: saved; "*": any reason

    QTest::newRow("200") << LoopbackHttpServer::ok("NEW UPDATER") << false << QString();
    QTest::newRow("500") << LoopbackHttpServer::status(500, "Internal Server Error") << false
                         << QStringLiteral("the server answered 500 Internal Server Error");
    QTest::newRow("404") << LoopbackHttpServer::status(404, "Not Found") << false
                         << QStringLiteral("the server answered 404 Not Found");
    QTest::newRow("empty body") << LoopbackHttpServer::ok(QByteArray()) << false
                                << QStringLiteral("the server sent an empty file");
    QTest::newRow("truncated") << LoopbackHttpServer::truncated(QByteArray(4000, 'u')) << false << QStringLiteral("*");
    QTest::newRow("silent") << LoopbackHttpServer::silent() << false
                            << QStringLiteral("the server did not answer in time");
    QTest::newRow("folder missing") << LoopbackHttpServer::ok("NEW UPDATER") << true << QStringLiteral("*");
    LoopbackHttpServer::Answer loop = LoopbackHttpServer::status(302, "Found");
    loop.location = "/file";
    QTest::newRow("redirect loop") << loop << false << QStringLiteral("the server redirected too often");
}

void TestUpdateUnits::download()
{
    QFETCH(LoopbackHttpServer::Answer, answer);
    QFETCH(bool, inMissingFolder);
    QFETCH(QString, error);
    LoopbackHttpServer server;
    server.serve(QStringLiteral("/file"), answer);
    QTemporaryDir folder;
    const QString path = inMissingFolder ? folder.filePath(QStringLiteral("gone/Quarnel_Win_Updater_Update.exe"))
                                         : folder.filePath(QStringLiteral("Quarnel_Win_Updater_Update.exe"));
    if (!inMissingFolder) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("OLD");
    }
    QNetworkAccessManager network;
    // An aborted or redirected request leaves objects to Qt's network thread,
    // which deletes them on its next turns; a manager destroyed before then
    // leaves them to the leak checker at exit.
    const auto settle = qScopeGuard([] { QTest::qWait(20); });

    const WebRequest::Saved saved =
        WebRequest::download(network, QUrl(server.baseUrl() + QStringLiteral("/file")), path, shortLimits());
    if (error.isEmpty()) {
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(readAll(path), answer.body);
        QCOMPARE(saved.bytes, answer.body.size());
    }
    else {
        QVERIFY(!saved.ok);
        if (error == QLatin1String("*"))
            QVERIFY(!saved.error.isEmpty());
        else
            QCOMPARE(saved.error, error);
        // Whatever went wrong, the file that was there is untouched.
        if (!inMissingFolder)
            QCOMPARE(readAll(path), QByteArray("OLD"));
    }
    // No temporary file is left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), inMissingFolder ? QStringList()
                                                                         : QStringList{QFileInfo(path).fileName()});
}

QTEST_MAIN(TestUpdateUnits)
#include "tst_updateunits.moc"
