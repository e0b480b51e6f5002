#pragma once

// Reading back a PDF the program wrote, with poppler's command line tools
// (Debian package poppler-utils).

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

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
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
}

// The lines of the PDF at `path` as they stand on the page, each run of
// blanks made one space: a label and its value share a line.
inline QStringList pdfLines(const QString &path)
{
    const std::optional<QString> text =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                              QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    QStringList lines;
    if (text)
        for (const QString &line : text->split(QLatin1Char('\n')))
            lines.append(line.simplified());
    return lines;
}

// True when a line of `lines` begins with `text`: something drawn further
// right on the page (a caption beside the values) may follow it.
inline bool hasLineStartingWith(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.startsWith(text))
            return true;
    return false;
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
