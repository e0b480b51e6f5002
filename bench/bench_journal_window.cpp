// The window « Journal des coulées » on 100,000 entries, on Qt's offscreen
// platform (no question is asked): from its making to its first page, count and totals shown
// (goal ≤ 300 ms), and a filter chosen in it until its page, count and
// totals are shown (goal ≤ 100 ms).

#include "JournalBenchData.h"
#include "JournalDialog.h"
#include "JournalTableModel.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Delivers the window's events until `done`.
template <typename Condition> void until(Condition done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

void OpenWindow(benchmark::State &state)
{
    const JournalStoreFactory factory = sqliteJournalFactory(benchJournal());
    for (auto _ : state) {
        auto dialog =
            std::make_unique<JournalDialog>(factory, [](const JournalEntry &e) { return e; });
        bool summary = false;
        QObject::connect(dialog.get(), &JournalDialog::summaryShown,
                         [&summary] { summary = true; });
        dialog->show();
        until([&] { return summary && dialog->model()->rowCount() > 0; });
        // Closing it is not opening it.
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void FilterInWindow(benchmark::State &state)
{
    JournalDialog dialog(sqliteJournalFactory(benchJournal()),
                         [](const JournalEntry &e) { return e; });
    bool summary = false;
    QObject::connect(&dialog, &JournalDialog::summaryShown, [&summary] { summary = true; });
    dialog.show();
    until([&] { return summary && dialog.ComboMatiere->count() > 1; });
    int choice = 0;
    for (auto _ : state) {
        summary = false;
        choice = choice % (dialog.ComboMatiere->count() - 1) + 1;
        dialog.ComboMatiere->setCurrentIndex(choice);
        until([&] { return summary && !dialog.model()->isFetching(); });
    }
}
BENCHMARK(FilterInWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    return runJournalBenchmarks(argc, argv);
}
