// script_probe.h - what the script and screenshot tests share: the probe disk booted until its
// screen shows, and a script stepped the way the host steps it, described as a trace.
#pragma once

#include <functional>
#include <string>

#include "script.h"
#include "system_fixture.h"

// Boots the probe disk and runs until the probe's screen shows, black with its white sprite.
inline Machine *boot_probe() {
    Machine *m = boot_disk(DISK);
    EXPECT_TRUE(run_until(m, [&] { return printed("ready") && script_colours(m) == 2; }, 1000)) << log_text();
    return m;
}

struct ScriptHooks {
    std::function<void()> before_tick;  // the host's own input, given before each tick
    std::function<void()> before_frame; // looks at what the tick left for the frame
};

// Steps `text` to its end, running a frame for each SCRIPT_FRAME. The trace names what the script
// asked, in order: "3F" for three frames in a row, "shot:<name>", "save", "load", and at the end
// "end", "timeout: <message>" or "error: <message>".
inline std::string run_script(Machine *m, const std::string &text, const ScriptHooks &hooks = {}) {
    static Script s;
    script_init(&s, text.data(), text.size());
    std::string trace;
    int frames = 0;
    for (int ticks = 0; ticks < 20000 && !m->fatal; ticks++) {
        if (hooks.before_tick) hooks.before_tick();
        const int verdict = script_tick(&s, m);
        if (verdict == SCRIPT_FRAME) {
            if (hooks.before_frame) hooks.before_frame();
            amiga_run_frame(m);
            frames++;
            continue;
        }
        if (frames) trace += std::to_string(frames) + "F ";
        frames = 0;
        switch (verdict) {
        case SCRIPT_SHOT: trace += "shot:" + std::string(s.shot) + " "; break;
        case SCRIPT_SAVE: trace += "save "; break;
        case SCRIPT_LOAD: trace += "load "; break;
        case SCRIPT_ENDED: return trace + "end";
        case SCRIPT_TIMEOUT: return trace + "timeout: " + s.message;
        default: return trace + "error: " + s.message;
        }
    }
    return trace + (m->fatal ? std::string("fatal: ") + m->fatal_text : "runaway");
}
