#pragma once

// Reading back a PDF the program wrote, with poppler's command line tools
// (Debian package poppler-utils).

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The output of `program arguments`, or nothing when it could not run or failed.
inline std::optional<QString> runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the PDF at `path` in reading order.
inline std::optional<QString> pdfText(const QString &path)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                 path, QStringLiteral("-")});
}

// The number of pages of the PDF at `path`, or -1.
inline int pdfPages(const QString &path)
{
    const std::optional<QString> info = runTool(QStringLiteral("pdfinfo"), {path});
    if (!info)
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(*info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text with every run of blanks and line ends made one space, so that a
// sentence wrapped on the page compares with the one-line original.
inline QString oneLine(const QString &text)
{
    return text.simplified();
}
