// Where a shown report is written: the temporary folder the system names, a private folder of its own
// in it, the error box when it cannot be written there, and no pile of folders from earlier reports.
#include "FakeMessageService.h"
#include "FakeSpreadsheetAppCheck.h"
#include "FakeSpreadsheetOpener.h"
#include "ReportFixture.h"

#include <Reports.h>
#include <SpreadsheetApp.h>
#include <XlsxReportWriter.h>

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Kind = platform::FakeMessageService::Kind;
using fixture::Person;

namespace {

constexpr uid_t kNobody = 65534;

// TMPDIR for one test, set back afterwards.
class TemporaryRootVariable {
public:
    explicit TemporaryRootVariable(const QString& path)
        : before_(qgetenv("TMPDIR")), was_(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryRootVariable() {
        if (was_) {
            qputenv("TMPDIR", before_);
        } else {
            qunsetenv("TMPDIR");
        }
    }

private:
    QByteArray before_;
    bool was_;
};

// Root is bound by no permission, so under root the report meant for a read-only folder runs as user
// nobody, to whom the folder is read-only.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() : switched_(geteuid() == 0) {
        if (switched_ && (setegid(kNobody) != 0 || seteuid(kNobody) != 0)) {
            qFatal("cannot become user nobody");
        }
    }
    ~AsOrdinaryUser() {
        if (switched_ && (seteuid(0) != 0 || setegid(0) != 0)) {
            qFatal("cannot become root again");
        }
    }

private:
    bool switched_;
};

// Files no larger than `bytes` for one test: a write past it fails as on a full disk (EFBIG).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit before_{};
};

QStringList reportFoldersIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("vellumar-report-*")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden);
}

QStringList entriesOf(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A folder as an earlier report left it, last changed `age` seconds ago.
bool makeOldFolder(const QString& path, qint64 ageSeconds, const QStringList& files) {
    if (!QDir().mkpath(path)) {
        return false;
    }
    for (const QString& name : files) {
        QFile file(path + '/' + name);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
    }
    const timespec when{std::time(nullptr) - static_cast<std::time_t>(ageSeconds), 0};
    const timespec times[2] = {when, when};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

class TestReportFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The error box carries the system's own words; nothing of the report stays behind, least of all in
    // the root folder, where a missing TMPDIR used to send it.
    void reportThatCannotBeWrittenIsReported_data() {
        QTest::addColumn<QString>("place"); // what TMPDIR names: "missing", "read-only" or "full"
        QTest::addColumn<bool>("whole");    // the whole book, or the selected contact
        QTest::addColumn<int>("error");
        QTest::newRow("temporary folder missing, whole book") << "missing" << true << ENOENT;
        QTest::newRow("temporary folder missing, selected contact") << "missing" << false << ENOENT;
        QTest::newRow("temporary folder read-only") << "read-only" << true << EACCES;
        QTest::newRow("disk takes no more") << "full" << true << EFBIG;
    }

    void reportThatCannotBeWrittenIsReported() {
        QFETCH(QString, place);
        QFETCH(bool, whole);
        QFETCH(int, error);
        fixture::Window window;
        QVERIFY(
            fixture::writeBase(window.folder.path(), {Person("Иванов", {1980, 3, 5}, {"a@x.ru"}, {"0123"}, "Дом")}));
        QTemporaryDir parent;
        const QString root = place == "full" ? parent.path() : parent.filePath(place);
        if (place == "read-only") {
            QVERIFY(QDir().mkdir(root));
            QVERIFY(chmod(QFile::encodeName(root).constData(), 0555) == 0);
        }
        // The book and the temporary folder must stay open to the ordinary user a report may run as.
        QVERIFY(chmod(QFile::encodeName(parent.path()).constData(), 0777) == 0);
        QVERIFY(chmod(QFile::encodeName(window.folder.path()).constData(), 0777) == 0);
        QVERIFY(chmod(QFile::encodeName(window.folder.filePath("Base.dat")).constData(), 0666) == 0);
        const QStringList inRootBefore = reportFoldersIn(QStringLiteral("/"));
        const TemporaryRootVariable tmpdir(root);
        platform::FakeSpreadsheetOpener opener;
        reports::XlsxReportWriter writer(opener);
        platform::FakeSpreadsheetAppCheck appCheck(true);
        window.messages.queueAnswer(whole ? platform::Answer::Yes : platform::Answer::No);
        {
            std::optional<AsOrdinaryUser> user;
            if (place == "read-only") {
                user.emplace();
            }
            std::optional<FileSizeLimit> limit;
            if (place == "full") {
                limit.emplace(2048); // above the write journal's 1,480 bytes, below any workbook
            }
            reports::runReportCommand(window.context(true, 0), writer, appCheck);
        }

        const QStringList strayInRoot = reportFoldersIn(QStringLiteral("/"));
        for (const QString& name : strayInRoot) {
            if (!inRootBefore.contains(name)) {
                QDir(QStringLiteral("/") + name).removeRecursively();
            }
        }
        QCOMPARE(strayInRoot, inRootBefore);
        QVERIFY(opener.openedPaths.isEmpty());
        QCOMPARE(window.messages.shown.size(), 2);
        QCOMPARE(window.messages.shown[1].kind, Kind::Error);
        QCOMPARE(window.messages.shown[1].text, QString::fromLocal8Bit(std::strerror(error)));
        QVERIFY(window.bar->isHidden());
        if (place == "full") {
            QCOMPARE(entriesOf(root), QStringList());
        }
    }

    // Before each report the folders earlier ones left are removed: only folders by our name, of our
    // user, holding nothing but a report, and untouched for an hour, so one still being read stays.
    void olderReportFoldersAreRemoved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("kind"); // "folder", "another user's", "link" or "file"
        QTest::addColumn<bool>("removed");
        const qint64 hours2 = 2 * 3600;
        const QStringList report{QStringLiteral("Отчёт.xlsx")};
        QTest::newRow("ours, two hours old") << "vellumar-report-a1B2c3" << hours2 << report << "folder" << true;
        QTest::newRow("ours, empty, a day old")
            << "vellumar-report-ZZZZZZ" << 24 * 3600LL << QStringList() << "folder" << true;
        QTest::newRow("ours, ten minutes old") << "vellumar-report-x9y8z7" << 600LL << report << "folder" << false;
        QTest::newRow("ours, still open in an application")
            << "vellumar-report-q1w2e3" << hours2 << QStringList{"Отчёт.xlsx", ".~lock.Отчёт.xlsx#"} << "folder"
            << false;
        QTest::newRow("ours, another file saved beside")
            << "vellumar-report-r4t5y6" << hours2 << QStringList{"Отчёт.xlsx", "Мой.xlsx"} << "folder" << false;
        QTest::newRow("another user's") << "vellumar-report-u7i8o9" << hours2 << report << "another user's" << false;
        QTest::newRow("similar name, shorter") << "vellumar-report-abc" << hours2 << report << "folder" << false;
        QTest::newRow("similar name, longer") << "vellumar-report-abcdef-old" << hours2 << report << "folder" << false;
        QTest::newRow("similar name, other program")
            << "vellumar-reports-abcdef" << hours2 << report << "folder" << false;
        QTest::newRow("a link by our name") << "vellumar-report-link01" << hours2 << report << "link" << false;
        QTest::newRow("a file by our name") << "vellumar-report-file01" << hours2 << QStringList() << "file" << false;
    }

    void olderReportFoldersAreRemoved() {
        QFETCH(QString, name);
        QFETCH(qint64, age);
        QFETCH(QStringList, files);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir root;
        QTemporaryDir elsewhere;
        const QString path = root.filePath(name);
        if (kind == "link") {
            QVERIFY(makeOldFolder(elsewhere.filePath("target"), age, files));
            QVERIFY(QFile::link(elsewhere.filePath("target"), path));
        } else if (kind == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(makeOldFolder(path, age, files));
        }
        if (kind == "another user's") {
            if (geteuid() != 0) {
                QSKIP("only root can give a folder to another user");
            }
            QVERIFY(chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0);
            QVERIFY(makeOldFolder(path, age, {})); // chown touched nothing, but keep the age exact
        }
        fixture::Window window;
        QVERIFY(fixture::writeBase(window.folder.path(), {Person("Иванов")}));
        platform::FakeSpreadsheetOpener opener;
        reports::XlsxReportWriter writer(opener, root.path());

        reports::writeAllContactsReport(window.context(), writer);

        QCOMPARE(opener.openedPaths.size(), 1);
        const QString shown = QFileInfo(opener.openedPaths[0]).dir().dirName();
        QVERIFY(shown != name);
        QVERIFY(QFileInfo::exists(opener.openedPaths[0]));
        QStringList expected{shown};
        if (!removed) {
            expected << name;
        }
        expected.sort();
        QCOMPARE(entriesOf(root.path()), expected);
        if (kind == "link") {
            QCOMPARE(entriesOf(elsewhere.filePath("target")), files);
        }
    }
};

QTEST_MAIN(TestReportFolder)
#include "tst_reportfolder.moc"
