// guest_soak.cpp - the guest harness without libFuzzer: plain random inputs, one after another,
// until the machine has run the frames asked for; for long runs under the sanitizers of the
// ordinary test build, where the machine runs faster than with the fuzzer's instrumentation. An
// input that runs longer than a minute is written to guest_soak-timeout and the run aborts.
//
//   guest_soak FRAMES [SEED]
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern uint64_t frames_run;

namespace {

std::vector<uint8_t> input;

void timed_out(int) {
    static const char text[] = "guest_soak: an input ran for a minute; it is in guest_soak-timeout\n";
    int fd = open("guest_soak-timeout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0 && write(fd, input.data(), input.size()) >= 0) close(fd);
    if (write(2, text, sizeof text - 1) < 0) _exit(1);
    abort();
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: guest_soak FRAMES [SEED]\n");
        return 2;
    }
    const uint64_t frames = std::strtoull(argv[1], nullptr, 10);
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    LLVMFuzzerInitialize(&argc, &argv);
    signal(SIGALRM, timed_out);
    uint64_t inputs = 0;
    while (frames_run < frames) {
        input.resize(64 + random() % 2048);
        for (uint8_t &b : input) b = uint8_t(random());
        alarm(60);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        inputs++;
    }
    std::printf("guest_soak: %llu inputs\n", static_cast<unsigned long long>(inputs));
    return 0;
}
