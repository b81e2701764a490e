// Every example of the layout guide (docs/guide/examples/*.xml) is a description that
// tavrik-preview --check takes without a word: exit 0 and nothing on standard output or
// standard error. An example with control data (docs/guide/examples/data/<same name>) is
// checked together with them.
#include "tests/common/qstring_printer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

const QString kPreview = QStringLiteral(TAVRIK_BIN_DIR "/tavrik-preview");
const QString kGuideExamples = QStringLiteral(TAVRIK_SOURCE_DIR "/docs/guide/examples");

// The defaults describe a failed run, so a result left unfilled cannot pass the tests.
struct CheckRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs the program as a child process and blocks until it ends or 60 seconds pass. An empty data
// path leaves out the --data argument.
CheckRun RunCheck(const QString& layout, const QString& data) {
    QStringList arguments{QStringLiteral("--check"), layout};
    if (!data.isEmpty()) arguments << QStringLiteral("--data") << data;
    QProcess process;
    // A process environment set here replaces the inherited one, so it starts as a copy of ours.
    // The offscreen platform lets the program run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    // GuideExamples returns bare file names, which resolve only from inside this folder.
    process.setWorkingDirectory(kGuideExamples);
    process.start(kPreview, arguments);
    CheckRun run;
    // False on a timeout and also when the program could not be started.
    run.finished = process.waitForFinished(60000);
    if (!run.finished) process.kill();
    // A crash gives no meaningful exit code; -1 makes the comparison with 0 fail.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QStringList GuideExamples() {
    return QDir(kGuideExamples).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

TEST(GuideExamplesTest, TheGuideHasExamples) {
    // The guide shows the ten control types and the three layout managers.
    EXPECT_GE(GuideExamples().size(), 13);
}

// A run that does not finish ends the loop at once, while the other checks let the remaining
// examples go on. The message carries the file name and whatever the program printed.
TEST(GuideExamplesTest, EveryExamplePassesTheCheckWithoutAWord) {
    const QStringList examples = GuideExamples();
    ASSERT_FALSE(examples.isEmpty()) << kGuideExamples.toStdString();
    for (const QString& name : examples) {
        const QString data = QDir(kGuideExamples).filePath(QStringLiteral("data/") + name);
        const CheckRun run = RunCheck(name, QFileInfo::exists(data) ? data : QString());
        const std::string what = name.toStdString() + "\n" + run.output.toStdString() +
                                 run.errors.toStdString();
        ASSERT_TRUE(run.finished) << what;
        EXPECT_EQ(run.exitCode, 0) << what;
        EXPECT_TRUE(run.output.isEmpty()) << what;
        EXPECT_TRUE(run.errors.isEmpty()) << what;
    }
}

// The test above finds data by example name, so a misspelt data file would go unnoticed there.
// This one searches from the data side.
TEST(GuideExamplesTest, EveryDataFileBelongsToAnExample) {
    const QStringList data = QDir(kGuideExamples + QStringLiteral("/data"))
                                 .entryList({QStringLiteral("*.xml")}, QDir::Files);
    const QStringList examples = GuideExamples();
    for (const QString& name : data) EXPECT_TRUE(examples.contains(name)) << name.toStdString();
}

}  // namespace
}  // namespace tavrik
