// TShellExec over a recording launcher (what would be started, and the
// failure messages), and over the real launcher on real files.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <unistd.h>

#include "RecordingLauncher.h"
#include "ShellExe.h"

namespace kvistra {
namespace {

QString WriteScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body, bool executable = true) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(body);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

class ShellExecRecorded : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingLauncher launcher;
    TShellExec shell{nullptr, &launcher};
};

TEST_F(ShellExecRecorded, FreshInstanceOpensWithShowNormal) {
    EXPECT_EQ(shell.Operation(), TShellOperation::soOpen);
    EXPECT_EQ(shell.ShowWindow(), TShowWindow::swShowNormal);
    EXPECT_EQ(static_cast<int>(shell.ShowWindow()), 1);
    EXPECT_EQ(shell.Verb(), "open");
    EXPECT_TRUE(shell.ErrMsg().isEmpty());
    EXPECT_EQ(shell.PgmHdl(), 0);

    const QString program = WriteScript(dir, "tool.sh", "#!/bin/sh\n");
    shell.SetFileName(program);
    shell.SetParams(R"(one "two three" 'single')");
    shell.SetDirectory(dir.path());
    shell.Execute();
    ASSERT_EQ(launcher.Requests().size(), 1);
    const auto& r = launcher.Requests().front();
    EXPECT_EQ(r.kind, RecordingLauncher::Kind::Program);
    EXPECT_EQ(r.target, program);
    EXPECT_EQ(r.arguments, (QStringList{"one", "two three", "'single'"}));
    EXPECT_EQ(r.workingDirectory, dir.path());
    EXPECT_EQ(r.show, TShowWindow::swShowNormal);
    EXPECT_EQ(shell.PgmHdl(), 1001);
    EXPECT_EQ(shell.FileName(), program) << "Execute leaves the properties as they were";
    EXPECT_EQ(shell.Params(), R"(one "two three" 'single')");
}

TEST_F(ShellExecRecorded, WhatIsOpenedHow) {
    const QString document = WriteScript(dir, "notes; rm -rf ~.txt", "text", false);
    WriteScript(dir, "local.sh", "#!/bin/sh\n");
    struct Case {
        TShellOperation operation;
        QString fileName;
        QString directory;
        RecordingLauncher::Kind kind;
        QString target;
    };
    const Case cases[] = {
        {TShellOperation::soOpen, document, {}, RecordingLauncher::Kind::Document, document},
        {TShellOperation::soOpen, "notes; rm -rf ~.txt", dir.path(), RecordingLauncher::Kind::Document, document},
        {TShellOperation::soOpen,
         "https://example.org/a b",
         {},
         RecordingLauncher::Kind::Document,
         "https://example.org/a b"},
        {TShellOperation::soOpen, "sh", {}, RecordingLauncher::Kind::Program, "sh"},  // on the PATH
        {TShellOperation::soOpen, "local.sh", dir.path(), RecordingLauncher::Kind::Program, dir.filePath("local.sh")},
        {TShellOperation::soPrint, document, {}, RecordingLauncher::Kind::Print, document},
    };
    for (const auto& c : cases) {
        launcher.Clear();
        shell.SetOperation(c.operation);
        shell.SetFileName(c.fileName);
        shell.SetDirectory(c.directory);
        shell.Execute();
        ASSERT_EQ(launcher.Requests().size(), 1) << c.fileName.toStdString();
        EXPECT_EQ(launcher.Requests().front().kind, c.kind) << c.fileName.toStdString();
        EXPECT_EQ(launcher.Requests().front().target, c.target) << c.fileName.toStdString();
    }
    shell.SetOperation(TShellOperation::soPrint);
    EXPECT_EQ(shell.Verb(), "print");
}

TEST_F(ShellExecRecorded, FailuresRaiseTheMessageOfTheirCode) {
    shell.SetFileName(WriteScript(dir, "tool.sh", "#!/bin/sh\n"));
    shell.Execute();
    const qint64 earlier = shell.PgmHdl();
    ASSERT_NE(earlier, 0);
    struct Case {
        int error;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {ENOENT, 2, "Hittar inte filen"},  {ENOTDIR, 3, "Hittar inte katalogvägen"}, {EACCES, 5, "Otillåten åtkomst"},
        {ENOEXEC, 11, "Felaktig EXE-fil"}, {ENOSYS, 31, "Programkoppling saknas"},   {EIO, 1, "Kan inte öppna filen"},
    };
    for (const auto& c : cases) {
        launcher.QueueFailure(c.error);
        try {
            shell.Execute();
            ADD_FAILURE() << "no exception for " << c.error;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(shell.ErrMsg(), QString::fromUtf8(c.message));
        EXPECT_EQ(shell.PgmHdl(), earlier) << "a failure keeps the earlier process";
    }
}

TEST(ShellExecDefaultLauncher, TestsCanPutARecorderInPlace) {
    RecordingLauncher recorder;
    SetDefaultLauncher(&recorder);
    TShellExec shell;
    shell.SetFileName("https://example.org/");
    shell.Execute();
    SetDefaultLauncher(nullptr);
    ASSERT_EQ(recorder.Requests().size(), 1);
    EXPECT_EQ(recorder.Requests().front().target, "https://example.org/");
}

class ShellExecReal : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DesktopLauncher desktop;
    TShellExec shell{nullptr, &desktop};

    int FailureCode() {
        try {
            shell.Execute();
        } catch (const EInOutError& e) {
            return e.ErrorCode();
        }
        return -1;
    }
};

TEST_F(ShellExecReal, LinuxFailuresFoundBeforeStarting) {
    shell.SetFileName(dir.filePath("missing.txt"));
    EXPECT_EQ(FailureCode(), 2);
    EXPECT_EQ(shell.ErrMsg(), "Hittar inte filen");
    shell.SetFileName(dir.filePath("no/such/folder/file.txt"));
    EXPECT_EQ(FailureCode(), 3);
    shell.SetFileName("kvistra-no-such-program-anywhere");
    EXPECT_EQ(FailureCode(), 2);
    shell.SetFileName(WriteScript(dir, "plain.txt", "no interpreter line\n"));  // executable bit, no program
    EXPECT_EQ(FailureCode(), 11);
    EXPECT_EQ(shell.ErrMsg(), "Felaktig EXE-fil");
    shell.SetFileName(WriteScript(dir, "ok.sh", "#!/bin/sh\n"));
    shell.SetDirectory(dir.filePath("gone"));
    EXPECT_EQ(FailureCode(), 3);
    if (geteuid() != 0) {
        shell.SetDirectory({});
        const QString locked = WriteScript(dir, "locked.txt", "x", false);
        QFile::setPermissions(locked, QFileDevice::Permissions{});
        shell.SetFileName(locked);
        EXPECT_EQ(FailureCode(), 5);
    }
}

TEST_F(ShellExecReal, OpeningADocumentNeverRunsIt) {
    const QString script = WriteScript(dir, "run.sh", "#!/bin/sh\ntouch ran\n");
    const QString launcher = WriteScript(dir, "app.desktop", "[Desktop Entry]\nExec=touch ran\n", false);
    for (const QString& file : {script, launcher}) {
        EXPECT_TRUE(WouldRunAsProgram(file)) << file.toStdString();
        const LaunchResult r = desktop.OpenDocument(file);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, EACCES);
    }
    EXPECT_FALSE(WouldRunAsProgram(WriteScript(dir, "photo.jpg", "jpg", false)));
    EXPECT_FALSE(WouldRunAsProgram(dir.path()));
    EXPECT_FALSE(QFile::exists(dir.filePath("ran")));
}

TEST_F(ShellExecReal, StartsAProgramWithItsArgumentsInItsFolder) {
    const QString out = dir.filePath("out.txt");
    const QString script = WriteScript(
        dir, "record.sh",
        "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > out.tmp && mv out.tmp out.txt\n");
    shell.SetFileName(script);
    shell.SetParams(R"x(plain "with blank" "$(touch hacked)")x");
    shell.SetDirectory(dir.path());
    shell.Execute();
    EXPECT_GT(shell.PgmHdl(), 0);
    for (int i = 0; i < 100 && !QFile::exists(out); ++i) QThread::msleep(50);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the program did not run";
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QDir(dir.path()).canonicalPath(), "[plain]", "[with blank]", "[$(touch hacked)]"}));
    EXPECT_FALSE(QFile::exists(dir.filePath("hacked"))) << "no shell ever reads the parameters";
}

}  // namespace
}  // namespace kvistra
