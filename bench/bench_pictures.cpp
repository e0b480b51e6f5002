// What the window's pictures cost: building the window (no picture is decoded
// then), the first and later visits of each volume sub-page, where its
// picture is decoded and, for the two drawings, stretched to the sub-page, and
// a paint of the splash, whose picture is decoded at each paint.
// Goal on the workshop's machine: a first visit within 20 ms.
//
// Runs the real window on Qt's offscreen platform, in a temporary folder that
// holds the starter catalogue, with dialogs that answer nothing.

#include "Dialogs.h"
#include "Main.h"
#include "PageControl.h"
#include "SplashScreen.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// No question is asked while the window is merely shown and its pages
// changed by the program; should one be, it answers at once.
class SilentDialogs : public Dialogs
{
public:
    MsgButton messageDlg(const QString &, MsgKind, MsgButtons) override { return MsgButton::Ok; }
    QString inputBox(const QString &, const QString &, const QString &text) override
    {
        return text;
    }
    std::optional<QString> openFileName(const QString &, const QString &) override { return {}; }
    std::optional<QString> saveFileName(const QString &, const QString &, const QString &) override
    {
        return {};
    }
    void printPreview(QPrinter &, const std::function<void(QPrinter &)> &) override {}
    std::optional<QColor> chooseColor(const QColor &) override { return {}; }
    int execModal(QDialog &) override { return QDialog::Rejected; }
    void showError(const QString &) override {}
    void beep() override {}
};

constexpr int VolumePage = 0;
const char *const SubPageNames[] = {"Prisme", "Cylindre", "Volume connu"};

// A fresh program state and main window, shown on its start page. Qt keeps
// the pictures it decoded from files in its pixmap cache: emptied, so that
// each new window decodes its pictures as the program's one window does.
TMainForm *freshWindow()
{
    destroyWindows();
    QPixmapCache::clear();
    resetModuleState();
    createWindows();
    MainForm->show();
    QCoreApplication::processEvents();
    return MainForm;
}

// Shows sub-page `index` of the volume page and paints it.
void visit(TMainForm *w, int index)
{
    w->PageControl->setActivePageIndex(VolumePage);
    w->PageControlVolume->setActivePageIndex(index);
    w->PageControlVolume->widget(index)->repaint();
}

void BM_BuildWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<TMainForm>();
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildWindow)->Unit(benchmark::kMillisecond);

// The first visit of a sub-page in a window that has never shown it. The
// volume page opens on "Volume connu": for the two drawings, the window first
// goes there, so that only the sub-page itself is timed.
void BM_FirstVisitOfSubPage(benchmark::State &state)
{
    const int index = static_cast<int>(state.range(0));
    state.SetLabel(SubPageNames[index]);
    for (auto _ : state) {
        state.PauseTiming();
        TMainForm *w = freshWindow();
        if (index != 2)
            visit(w, 2);
        state.ResumeTiming();
        visit(w, index);
    }
}
BENCHMARK(BM_FirstVisitOfSubPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A later visit: the picture is decoded already, only the paint remains.
void BM_LaterVisitOfSubPage(benchmark::State &state)
{
    const int index = static_cast<int>(state.range(0));
    state.SetLabel(SubPageNames[index]);
    TMainForm *w = freshWindow();
    visit(w, index);
    const int other = index == 2 ? 0 : 2;
    for (auto _ : state) {
        state.PauseTiming();
        visit(w, other);
        state.ResumeTiming();
        visit(w, index);
    }
}
BENCHMARK(BM_LaterVisitOfSubPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One paint of the whole splash window. Its picture is decoded from the file,
// band by band, at each paint: the splash holds no decoded copy.
void BM_PaintSplash(benchmark::State &state)
{
    TFormSplashScreen splash;
    QImage target(splash.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        splash.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintSplash)->Unit(benchmark::kMillisecond);

} // namespace

QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns at each window shown that it has no window
// manager to pass size hints to: noise among the figures.
void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    SilentDialogs silent;
    setDialogs(&silent);

    QTemporaryDir folder;
    if (!folder.isValid() ||
        !QFile::copy(QStringLiteral(OVAREL_STARTER_CATALOGUE), folder.filePath("matiere.ref")))
        return EXIT_FAILURE;
    QDir::setCurrent(folder.path());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    destroyWindows();
    setDialogs(nullptr);
    return EXIT_SUCCESS;
}
