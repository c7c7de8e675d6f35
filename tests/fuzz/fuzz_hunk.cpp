// fuzz_hunk.cpp - the hunk loader over damaged programs: the input is an executable file, loaded
// on a freshly built system; when it is an overlaid program the rest of the file is read as its
// overlay nodes, one after another, as the overlay manager would. Everything loaded is unloaded
// again; a load that was not overlaid must give back every byte exec handed out, and a refused
// load must end in a fatal report or an error code, never in the host.
#include "fuzz_support.h"

#include "hle.h"
#include "hle_hunk.h"

namespace {

Machine machine, fresh;
constexpr uint32_t MH_FREE = 28;

struct Source {
    const uint8_t *data;
    size_t size, at;
};

uint32_t read_source(Machine *, void *user, uint8_t *buffer, uint32_t count) {
    auto *s = static_cast<Source *>(user);
    size_t n = s->at < s->size ? (count < s->size - s->at ? count : s->size - s->at) : 0;
    std::memcpy(buffer, s->data + s->at, n);
    s->at += n;
    return uint32_t(n);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    amiga_init(&fresh);
    fresh.log_fn = fuzz_quiet;
    interp_init(&fresh);
    hle_build(&fresh);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Machine *m = &machine;
    std::memcpy(m, &fresh, sizeof machine);
    uint32_t free_before = hle_r32(m, HLE_MEM_HEADER + MH_FREE);
    Source source{data, size, 0};
    HunkReader reader{read_source, &source};
    uint32_t error;
    HunkOverlay overlay;
    uint32_t seglist = hle_hunk_load(m, reader, 0x1234, &error, &overlay);
    if (!seglist) {
        FUZZ_CHECK(m->fatal || error == HUNK_ERROR_WRONG_TYPE || error == HUNK_ERROR_NO_FREE_STORE);
        if (!m->fatal) FUZZ_CHECK(hle_r32(m, HLE_MEM_HEADER + MH_FREE) == free_before);
        return 0;
    }
    FUZZ_CHECK(!m->fatal);
    if (!overlay.table) {
        hle_hunk_unload(m, seglist);
        FUZZ_CHECK(!m->fatal && hle_r32(m, HLE_MEM_HEADER + MH_FREE) == free_before);
        return 0;
    }
    FUZZ_CHECK(overlay.hunks && overlay.hunks_size);
    for (int node = 0; node < 8 && source.at < size && !m->fatal; node++) {
        uint32_t list = hle_hunk_node(m, reader, overlay.hunks, overlay.hunks_size, &error);
        if (list) hle_hunk_unload(m, list);
    }
    if (!m->fatal) hle_hunk_unload(m, seglist);
    return 0;
}
