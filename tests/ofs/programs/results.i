| results.i - where the test programs leave what they found: RESULTS onwards, and DONE once
| they have finished (the test reads both from chip RAM below the allocator's memory).
        .equ    DONE, 0x5F8
        .equ    DONE_MARK, 0xD0E
        .equ    RESULTS, 0x600
