// Reading big text files the way the program reads them (File_ReadText with a
// yield per line) against the raw read alone, and a whole settings file read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/host.h"
#include "core/settings.h"
#include "core/textfile.h"

namespace {

class CountingHost : public tv::HeadlessHost {
  public:
    void yield() override { ++yields; }
    long long yields = 0;
};

// 1,000,000 lines of 64 bytes, half ended by CR LF and half by a lone CR;
// removed when the program ends.
struct BigFile {
    std::string path = "/tmp/tarvik-bench-text-" + std::to_string(::getpid()) + ".txt";
    BigFile() {
        std::ofstream f(path, std::ios::binary);
        std::string line(62, 'x');
        for (int i = 0; i < 1000000; ++i) f << line << (i % 2 ? "\r\n" : "\r ");
    }
    ~BigFile() { ::unlink(path.c_str()); }
};

const std::string& bigFile() {
    static BigFile file;
    return file.path;
}

void BM_readFileBytes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(tv::readFileBytes(bigFile()));
    state.SetBytesProcessed(state.iterations() * 64000000LL);
}
BENCHMARK(BM_readFileBytes)->Unit(benchmark::kMillisecond);

void BM_File_ReadText(benchmark::State& state) {
    CountingHost host;
    for (auto _ : state) benchmark::DoNotOptimize(tv::File_ReadText(bigFile(), &host));
    state.SetBytesProcessed(state.iterations() * 64000000LL);
}
BENCHMARK(BM_File_ReadText)->Unit(benchmark::kMillisecond);

void BM_Settings_Defaults(benchmark::State& state) {
    std::string dir = "/tmp/tarvik-bench-ini-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    tv::SettingsStore store;
    store.Settings_Defaults(dir, "tarvik");
    store.Settings_Write();
    for (auto _ : state) {
        store.Settings_Defaults(dir, "tarvik");
        benchmark::DoNotOptimize(store.values.nettimeout);
    }
    ::unlink(store.settingsFile().c_str());
    ::rmdir(dir.c_str());
}
BENCHMARK(BM_Settings_Defaults)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
