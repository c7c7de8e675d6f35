// hle_args.h - dos.library's ReadArgs and FreeArgs: an argument line parsed against an AmigaDOS
// template into the caller's result array, with the values in one block of Amiga memory that
// FreeArgs gives back.
//
// dos's ReadArgs entry (LVO -798) calls
//     D0 = hle_args_read(m, D1, D2, D3, pr_Arguments of the running command (0 when none),
//                        its length (or ~0u: up to its NUL), &code)
// and sets IoErr (pr_Result2) to `code` when D0 is 0. FreeArgs (LVO -858) calls
// hle_args_free(m, D1). Neither touches the CPU registers or the Process.
#pragma once

#include <cstdint>

struct Machine;

// IoErr codes of ReadArgs.
enum : uint32_t {
    ARGS_NO_FREE_STORE = 103,
    ARGS_BAD_TEMPLATE = 114,     // also a null template, or no result array for a template with items
    ARGS_BAD_NUMBER = 115,       // a /N word that is not a decimal number
    ARGS_REQUIRED_MISSING = 116, // an /A item without a value
    ARGS_KEY_NEEDS_ARG = 117,    // a keyword or KEY= with nothing after it
    ARGS_TOO_MANY = 118,         // words left over
    ARGS_UNMATCHED_QUOTES = 119,
    ARGS_LINE_TOO_LONG = 120,    // 511 characters or more, or more than 64 words
};

// Offsets in RDArgs (32 bytes) and its CSource.
constexpr uint32_t RDA_CS_BUFFER = 0, RDA_CS_LENGTH = 4, RDA_CS_CURCHR = 8, RDA_DALIST = 12,
                   RDA_SIZE = 32;

// ReadArgs. `template_text`: the template (D1, read up to 255 characters). `array`: the result
// array (D2), one longword per template item; items without a value keep the caller's longword.
// `rdargs`: the caller's RDArgs (D3) or 0; when its cs_Buffer is set, the line is cs_Buffer +
// cs_CurChr for cs_Length - cs_CurChr characters (none when cs_CurChr is past cs_Length),
// otherwise the line is `cli_args` for at most `cli_length` characters up to its NUL.
// Returns the RDArgs in use (the caller's, or one inside the result block) or 0 with *code set
// to one of the codes above; *code is 0 on success. A lone unquoted "?" stops the machine.
uint32_t hle_args_read(Machine *m, uint32_t template_text, uint32_t array, uint32_t rdargs,
                       uint32_t cli_args, uint32_t cli_length, uint32_t *code);

// FreeArgs: when `rdargs` and its rda_DAList are non-zero, clears rda_DAList and frees the block.
void hle_args_free(Machine *m, uint32_t rdargs);
