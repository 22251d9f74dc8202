// The channel-list editor with a large list: 10 000 channels in 200 groups.
//   load_and_number   read the file, number it, index it
//   show_and_paint    the editor shown on the list (load, groups, filters,
//                     views) up to its first paint
//   save              write the list back
// Before the runs it prints the memory the shown list adds to the process.
#include "kzv/channels/set_edit_frm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>

namespace {

QTemporaryDir *folder = nullptr;

QString setFolder() { return folder->filePath("set"); }
QString listPath() { return setFolder() + "/vdr/channels.conf"; }

void writeLargeList()
{
    QDir().mkpath(setFolder() + "/vdr/channels");
    QByteArray bytes;
    int number = 1;
    const char *sources[] = {"S19.2E", "S13E", "S23.5E", "S28.2E"};
    for (int g = 0; g < 200; ++g) {
        // Every fourth group starts at a number of its own.
        if (g % 4 == 0)
            bytes += ":@" + QByteArray::number((number / 100 + 1) * 100) + " Gruppe " + QByteArray::number(g) + "\n";
        else
            bytes += ":Gruppe " + QByteArray::number(g) + "\n";
        for (int c = 0; c < 50; ++c, ++number) {
            const QByteArray n = QByteArray::number(number);
            const bool radio = c % 5 == 4;
            bytes += "Kanal " + n + ",K" + n + ";Anbieter " + QByteArray::number(number % 80) + ":" +
                     QByteArray::number(10700 + number % 2000) + ":HC23M5O35S1:" + sources[number % 4] +
                     ":27500:" + (radio ? QByteArray("0") : QByteArray::number(1000 + number) + "=27") + ":" +
                     QByteArray::number(2000 + number) + "=deu@3," + QByteArray::number(3000 + number) +
                     "=eng@3:" + QByteArray::number(4000 + number) + ":" + (c % 3 ? "0" : "D05,1702") + ":" + n +
                     ":1:" + QByteArray::number(1000 + g) + ":0\n";
        }
    }
    QFile f(listPath());
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

long residentKb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void prepare(TSetEditFrm &form)
{
    form.BaseFolder = setFolder();
    form.SetName = "bench";
    form.NewLayout = true;
    form.EditMode = EditWorkFolder;
    form.resize(1000, 700);
}

void load_and_number(benchmark::State &state)
{
    for (auto _ : state) {
        ChannelDocument document;
        document.LoadFile(listPath());
        benchmark::DoNotOptimize(document.LineCount());
    }
}
BENCHMARK(load_and_number)->Unit(benchmark::kMillisecond);

void show_and_paint(benchmark::State &state)
{
    TSetEditFrm form;
    prepare(form);
    for (auto _ : state) {
        form.show();
        form.repaint(); // the first paint, synchronously
        state.PauseTiming();
        form.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["channels"] = form.Channels->topLevelItemCount();
}
BENCHMARK(show_and_paint)->Unit(benchmark::kMillisecond);

void save(benchmark::State &state)
{
    ChannelDocument document;
    document.LoadFile(listPath());
    const QString out = folder->filePath("out.conf");
    for (auto _ : state)
        benchmark::DoNotOptimize(document.WriteChannelFile(out));
}
BENCHMARK(save)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    qputenv("KZV_HOME", dir.filePath("home").toUtf8());
    QDir().mkpath(dir.filePath("home"));
    writeLargeList();

    {
        // Memory the shown list adds: a window shown once on an empty set,
        // then on the large list.
        TSetEditFrm form;
        prepare(form);
        form.BaseFolder = dir.filePath("empty");
        form.show();
        form.repaint();
        form.hide();
        const long before = residentKb();
        prepare(form);
        form.show();
        form.repaint();
        const long after = residentKb();
        std::printf("extra memory with the list shown: %.1f MB (%d channels, %d groups)\n",
                    (after - before) / 1024.0, form.Channels->topLevelItemCount(), form.BList->topLevelItemCount());
        form.hide();
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
