// tavrik-regsvr against registry stores it cannot change: each failure leaves the store as
// it was, ends with a non-zero exit status and says why.
#include "tests/e2e/frame_process.h"
#include "tests/support/fifo_watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tavrik {
namespace {

// Runs the built tavrik-regsvr, and once the frame, as child processes and judges them by exit
// status, messages and the bytes they leave behind. The store tests write kStore to a temporary
// file, pass a path through Start in TAVRIK_REGISTRY and compare the file afterwards with
// ReadBytes. The failure test drives one body from a table of obstacles, and each obstacle must be
// in place before Start, which blocks until the child ends or its time is up. The FIFO cases also
// ask a watchdog whether a reader turned up.
const QString kRegsvr = QStringLiteral(TAVRIK_BIN_DIR "/tavrik-regsvr");
const QString kLibrary = QStringLiteral(TAVRIK_BIN_DIR "/libTavrik.so");

// Another component's entries, with what people and other tools leave in such a file.
const QByteArray kStore =
    "; kept by hand\n"
    "a line without an equals sign\n"
    "loose=outside any group\n"
    "[khkey_005fclasses_005froot_005cacme.other]\n"
    "path=HKEY_CLASSES_ROOT\\\\Acme.Other\n"
    "v=" + QByteArray(3000, 'x') + "\n"
    "\n"
    "[someone else's]\n"
    "k=v\n";

// A file that cannot be opened yields a marker and not an empty array, so a failed comparison
// shows the cause in its message.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

struct RegsvrRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
    QString errors;
};

// The caller owns the process so that it can install a child modifier first. The child inherits
// the test's environment, but TAVRIK_REGISTRY is replaced even if it was already set.
RegsvrRun Start(QProcess& process, const QString& program, const QStringList& arguments,
          const QString& store) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAVRIK_REGISTRY"), store);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    RegsvrRun run;
    run.finished = process.waitForFinished(60000);
    // exitCode() means nothing after a crash, so a child killed by a signal reports -1. Going over
    // a file size limit raises SIGXFSZ, which kills a process that neither ignores nor handles it,
    // and -1 then fails the expected 1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// In a mount namespace of its own, where a 64 KiB file system can be mounted and filled
// without privileges; false when the system gives no such namespace.
bool CanMountAFileSystem() {
    QProcess probe;
    // -r maps the user to root in a new user namespace and -m adds a mount namespace. Status 0
    // shows that both could be made; the mount itself is first tried by the script, which reports
    // a failure with 99.
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// Runs tavrik-regsvr on a copy of `store` on a full file system, and copies the store it
// left back over `store`.
const char kOnAFullFileSystem[] =
    "mnt=$1; source=$2; left=$3; shift 3\n"
    "mount -t tmpfs -o size=64k tmpfs \"$mnt\" || exit 99\n"
    "cp \"$source\" \"$mnt/registry.ini\" || exit 99\n"
    "head -c 1048576 /dev/zero >\"$mnt/fill\" 2>/dev/null\n"
    "TAVRIK_REGISTRY=\"$mnt/registry.ini\" \"$@\"; status=$?\n"
    "cp \"$mnt/registry.ini\" \"$left\" || exit 99\n"
    "exit $status\n";

TEST(RegsvrTest, AStoreThatCannotBeChangedStaysAsItWasAndTheReasonIsTold) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("registry.ini"));
    const QString fifo = dir.filePath(QStringLiteral("registry.fifo"));
    ASSERT_TRUE(testing::MakeSpecialFile(testing::SpecialFile::Fifo, fifo));
    const QString mount = dir.filePath(QStringLiteral("mount"));
    ASSERT_TRUE(QDir().mkdir(mount));
    const bool canMount = CanMountAFileSystem();

    enum class Setup { None, FileSizeLimit, LockHeld, FullFileSystem };
    const struct {
        const char* name;
        QString path;  // TAVRIK_REGISTRY
        Setup setup;
        bool unregister;
        const char* says;
    } cases[] = {
        {"a file size limit", store, Setup::FileSizeLimit, false, "File too large"},
        {"a full file system", store, Setup::FullFileSystem, false, "No space left on device"},
        {"a lock held by another process", store, Setup::LockHeld, false,
         "is in use by another process"},
        {"a FIFO", fifo, Setup::None, false, "it is a named pipe"},
        {"a FIFO, unregistering", fifo, Setup::None, true, "it is a named pipe"},
        {"a folder", dir.path(), Setup::None, false, "it is a folder"},
        {"a device", QStringLiteral("/dev/zero"), Setup::None, true, "it is a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves out this one case; GTEST_SKIP() would return from the test and drop the cases
        // after it.
        if (c.setup == Setup::FullFileSystem && !canMount) {
            std::cout << "skipped: " << c.name << ": no mount namespace here\n";
            continue;
        }
        QFile::remove(store);
        {
            // The inner scope closes the file, which flushes QFile's buffer before the child reads
            // the store.
            QFile file(store);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kStore) == kStore.size());
        }
        const testing::FifoWatchdog watchdog(fifo);
        QStringList arguments;
        if (c.unregister) arguments << QStringLiteral("-u");
        arguments << kLibrary;

        int lock = -1;
        QProcess process;
        QString program = kRegsvr;
        switch (c.setup) {
        case Setup::None: break;
        case Setup::FileSizeLimit:
            // The modifier runs in the child between fork and exec, so the limit binds
            // tavrik-regsvr and not the test. Only async-signal-safe calls belong in it.
            process.setChildProcessModifier([] {
                struct rlimit limit {};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                // kStore takes about 3.2 kB, so the old content fits below 4096 bytes and less
                // than 1 KiB is left for new entries. Lowering the soft limit needs no privilege.
                limit.rlim_cur = 4096;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
            break;
        case Setup::LockHeld:
            // A flock() lock belongs to one open file description, so a separate open of this file
            // in the child conflicts with it. O_CLOEXEC keeps the child from inheriting the
            // descriptor and the lock with it.
            lock = ::open(QFile::encodeName(store + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(::flock(lock, LOCK_EX), 0);
            break;
        case Setup::FullFileSystem:
            program = QStringLiteral("unshare");
            // After the script text, sh becomes $0, mount $1 and store both $2 and $3; shift 3
            // leaves kRegsvr and its arguments as "$@". The script points TAVRIK_REGISTRY at the
            // copy on the full file system, overriding the value from Start, and its own failures
            // exit with 99, which cannot pass for the expected 1.
            arguments = QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                    QString::fromLatin1(kOnAFullFileSystem), QStringLiteral("sh"),
                                    mount, store, store, kRegsvr} +
                        arguments;
            break;
        }
        const RegsvrRun run = Start(process, program, arguments, c.path);
        // The lock is held until Start returns. Closing it before the assertions keeps an early
        // return from leaking the descriptor.
        if (lock >= 0) ::close(lock);

        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.says))) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.startsWith(QStringLiteral("tavrik-regsvr: cannot")) ||
                    run.errors.startsWith(QStringLiteral("tavrik-regsvr: the registry store")))
            << run.errors.toStdString();
        // "unregistered" contains this word too, so the check serves both directions.
        EXPECT_FALSE(run.output.contains(QStringLiteral("registered"))) << run.output.toStdString();
        EXPECT_EQ(ReadBytes(store), kStore);
        EXPECT_FALSE(watchdog.FoundReader());
        // QDir::System is needed to list the FIFO, and Hidden shows leftovers whose names begin
        // with a dot. The mount folder does not appear because QDir::Dirs is not set.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // The store's lock file may stay or go; one named after the FIFO would still fail the
        // comparison.
        left.removeAll(QStringLiteral("registry.ini.lock"));
        EXPECT_EQ(left, (QStringList{QStringLiteral("registry.fifo"), QStringLiteral("registry.ini")}));
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/zero.lock")));
}

TEST(RegsvrTest, RegisteringAndUnregisteringKeepTheLinesOfOthers) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("registry.ini"));
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kStore) == kStore.size());
    }
    // The order matters: the second run removes what the first one added to the same file.
    for (const bool unregister : {false, true}) {
        SCOPED_TRACE(unregister ? "unregistering" : "registering");
        QProcess process;
        const RegsvrRun run = Start(process, kRegsvr,
                              unregister ? QStringList{QStringLiteral("-u"), kLibrary}
                                         : QStringList{kLibrary},
                              store);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.errors, QString());
        const QByteArray after = ReadBytes(store);
        // The old content must survive byte for byte at the start, with additions only after it.
        EXPECT_TRUE(after.startsWith(kStore)) << after.left(400).toStdString();
        EXPECT_EQ(after.contains("Tavrik.UICtrl"), !unregister);
    }
}

// The frame reads the store to find a component: a FIFO there is refused at once, and the
// frame goes on without it.
TEST(RegsvrTest, TheFrameRefusesAFifoAsItsStoreAtOnce) {
    testing::FrameProcess frame;
    ASSERT_TRUE(frame.IsValid());
    const QString fifo = frame.Path(QStringLiteral("registry.fifo"));
    ASSERT_TRUE(testing::MakeSpecialFile(testing::SpecialFile::Fifo, fifo));
    const testing::FifoWatchdog watchdog(fifo);
    const testing::FrameRun run = frame.Run({QStringLiteral("--component"), QStringLiteral("Demo.Other")},
                                            {{QStringLiteral("TAVRIK_REGISTRY"), fifo}});
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("it is a named pipe"))) << run.errors.toStdString();
    EXPECT_FALSE(watchdog.FoundReader());
}

// A new component's class identifier: braced, upper-case, a random (version 4) UUID, new on
// every call.
TEST(RegsvrTest, NewGuidPrintsAFreshBracedUpperCaseIdentifier) {
    // The fixed 4 in the third group is the version digit. The fourth group opens with 8, 9, A or
    // B because the two top bits of the variant are 10 in binary.
    const QRegularExpression form(QStringLiteral(
        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}\n$"));
    QSet<QString> seen;
    // Each round is a new process, so being unique within one process is not enough. The set drops
    // duplicates, and a repeated identifier would leave fewer than three.
    for (int i = 0; i < 3; ++i) {
        QProcess regsvr;
        regsvr.start(kRegsvr, {QStringLiteral("--new-guid")});
        ASSERT_TRUE(regsvr.waitForFinished(10000));
        EXPECT_EQ(regsvr.exitCode(), 0);
        const QString out = QString::fromLatin1(regsvr.readAllStandardOutput());
        EXPECT_TRUE(form.match(out).hasMatch()) << out.toStdString();
        seen.insert(out);
    }
    EXPECT_EQ(seen.size(), 3);
}

}  // namespace
}  // namespace tavrik
