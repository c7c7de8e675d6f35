// hle_args.cpp - ReadArgs and FreeArgs: the template's items, the argument line cut into words,
// keywords then positions giving words to items, and the result block built in Amiga memory.
// The work tables live in one static workspace; nothing of it survives a call.
#include "hle_args.h"

#include <cstring>

#include "hle.h"

namespace {

enum ArgType : uint8_t { ARG_STRING, ARG_SWITCH, ARG_TOGGLE, ARG_NUMBER };

struct ArgItem {
    char name[64]; // aliases separated by '='
    uint8_t arg_type;
    bool required, keyword, multiple, final;
    int first_word; // -1 while the item has no word
};

constexpr int OWNER_FREE = -1, OWNER_KEYWORD = -2;

struct ArgWord {
    uint32_t start;   // offset in the line
    uint32_t text;    // offset of its NUL-terminated text in Workspace::text
    bool quoted;
    int owner;        // OWNER_FREE, OWNER_KEYWORD or an item index
};

constexpr int MAX_ITEMS = 32, MAX_WORDS = 64, MAX_LINE = 510, MAX_TEMPLATE = 255;

struct Workspace {
    ArgItem items[MAX_ITEMS];
    int item_count;
    ArgWord words[MAX_WORDS];
    int word_count;
    char line[MAX_LINE + 2];
    char text[MAX_LINE + 2 + MAX_WORDS]; // every word's text: never more than the line and NULs
};
Workspace ws;

// A template modifier: the letter after '/' and what it sets.
struct Modifier {
    char letter;
    void (*apply)(ArgItem &item);
};
const Modifier modifiers[] = {
    {'A', [](ArgItem &i) { i.required = true; }},
    {'K', [](ArgItem &i) { i.keyword = true; }},
    {'M', [](ArgItem &i) { i.multiple = true; }},
    {'F', [](ArgItem &i) { i.final = true; }},
    {'S', [](ArgItem &i) { i.arg_type = ARG_SWITCH; }},
    {'T', [](ArgItem &i) { i.arg_type = ARG_TOGGLE; }},
    {'N', [](ArgItem &i) { i.arg_type = ARG_NUMBER; }},
};

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
bool blank(char c) { return c == ' ' || c == '\t'; }
bool line_end(char c) { return c == 0 || c == '\n'; }
uint32_t round4(uint32_t n) { return (n + 3) & ~3u; }

// Copies at most `limit` characters of the Amiga string at `address` up to its NUL into `out`
// (which holds limit + 1); returns the number copied.
uint32_t read_text(Machine *m, uint32_t address, uint32_t limit, char *out) {
    uint32_t n = 0;
    for (; n < limit; n++) {
        char c = char(hle_r8(m, address + n));
        if (!c) break;
        out[n] = c;
    }
    out[n] = 0;
    return n;
}

uint32_t parse_template(const char *t) {
    ws.item_count = 0;
    while (*t) {
        if (ws.item_count == MAX_ITEMS) return ARGS_BAD_TEMPLATE;
        ArgItem &item = ws.items[ws.item_count++];
        item = ArgItem{};
        item.first_word = -1;
        size_t len = std::strcspn(t, "/,");
        if (len >= sizeof item.name) return ARGS_BAD_TEMPLATE;
        std::memcpy(item.name, t, len);
        t += len;
        for (; *t == '/'; t += 2) {
            const Modifier *mod = nullptr;
            for (const Modifier &candidate : modifiers)
                if (candidate.letter == upper(t[1])) mod = &candidate;
            if (!mod) return ARGS_BAD_TEMPLATE;
            mod->apply(item);
        }
        if (*t == ',') t++;
        else if (*t) return ARGS_BAD_TEMPLATE;
    }
    return 0;
}

// Cuts ws.line into words: quotes removed, '*' escapes resolved inside quotes, KEY=value split.
uint32_t split_words() {
    ws.word_count = 0;
    uint32_t at = 0, out = 0;
    const char *line = ws.line;
    for (;;) {
        while (blank(line[at])) at++;
        if (line_end(line[at])) return 0;
        if (ws.word_count == MAX_WORDS) return ARGS_LINE_TOO_LONG;
        ArgWord &w = ws.words[ws.word_count++];
        w = ArgWord{at, out, line[at] == '"', OWNER_FREE};
        if (w.quoted) {
            for (at++; line[at] != '"'; at++) {
                if (line_end(line[at])) return ARGS_UNMATCHED_QUOTES;
                char c = line[at];
                if (c == '*' && !line_end(line[at + 1])) {
                    c = line[++at];
                    c = c == 'N' ? '\n' : c == 'E' ? '\x1b' : c;
                }
                ws.text[out++] = c;
            }
            at++;
        } else {
            while (!line_end(line[at]) && !blank(line[at]) && line[at] != '=') ws.text[out++] = line[at++];
            if (line[at] == '=') {
                at++;
                if (line_end(line[at]) || blank(line[at])) return ARGS_KEY_NEEDS_ARG;
            }
        }
        ws.text[out++] = 0;
    }
}

const char *word_text(int w) { return ws.text + ws.words[w].text; }

// The word equals one of the '='-separated aliases, ASCII case ignored.
bool matches_alias(const char *aliases, const char *word) {
    for (const char *alias = aliases;; alias++) {
        const char *w = word;
        while (*alias && *alias != '=' && *w && upper(*alias) == upper(*w)) alias++, w++;
        if (!*w && (!*alias || *alias == '=')) return true;
        alias = std::strchr(alias, '=');
        if (!alias) return false;
    }
}

// Items after `item` that positions must still fill: /A, not /K, not switches, without a word.
int reserved_after(int item) {
    int n = 0;
    for (int i = item + 1; i < ws.item_count; i++) {
        const ArgItem &it = ws.items[i];
        n += it.required && !it.keyword && it.arg_type != ARG_SWITCH && it.first_word < 0;
    }
    return n;
}

void args_take(int item, int word) {
    ArgItem &it = ws.items[item];
    it.first_word = word;
    ws.words[word].owner = item;
    if (it.final) {
        for (int w = word + 1; w < ws.word_count; w++) ws.words[w].owner = item;
        return;
    }
    if (!it.multiple) return;
    int free_after = 0;
    for (int w = word + 1; w < ws.word_count; w++) free_after += ws.words[w].owner == OWNER_FREE;
    int take = free_after - reserved_after(item);
    for (int w = word + 1; w < ws.word_count && take > 0; w++)
        if (ws.words[w].owner == OWNER_FREE) {
            ws.words[w].owner = item;
            take--;
        }
}

uint32_t match_keywords() {
    for (int w = 0; w < ws.word_count; w++) {
        if (ws.words[w].quoted || ws.words[w].owner != OWNER_FREE) continue;
        for (int i = 0; i < ws.item_count; i++) {
            ArgItem &it = ws.items[i];
            if (!it.name[0] || it.first_word >= 0 || !matches_alias(it.name, word_text(w))) continue;
            ws.words[w].owner = OWNER_KEYWORD;
            if (it.arg_type == ARG_SWITCH) {
                it.first_word = w;
            } else {
                if (w + 1 >= ws.word_count || ws.words[w + 1].owner != OWNER_FREE) return ARGS_KEY_NEEDS_ARG;
                args_take(i, w + 1);
            }
            break;
        }
    }
    return 0;
}

void fill_positions() {
    for (int i = 0; i < ws.item_count; i++) {
        const ArgItem &it = ws.items[i];
        if (it.first_word >= 0 || it.keyword || it.arg_type == ARG_SWITCH) continue;
        for (int w = 0; w < ws.word_count; w++)
            if (ws.words[w].owner == OWNER_FREE) {
                args_take(i, w);
                break;
            }
    }
}

uint32_t check_words() {
    for (int w = 0; w < ws.word_count; w++)
        if (ws.words[w].owner == OWNER_FREE) return ARGS_TOO_MANY;
    for (int i = 0; i < ws.item_count; i++)
        if (ws.items[i].required && ws.items[i].first_word < 0) return ARGS_REQUIRED_MISSING;
    return 0;
}

// The /F text: the line from the item's first word to the first newline or the end.
uint32_t final_length(const ArgItem &it) {
    return uint32_t(std::strcspn(ws.line + ws.words[it.first_word].start, "\n"));
}

uint32_t value_size(const ArgItem &it, int w) {
    return it.arg_type == ARG_NUMBER ? 4 : round4(uint32_t(std::strlen(word_text(w))) + 1);
}

uint32_t item_size(const ArgItem &it, int item) {
    if (it.first_word < 0 || it.arg_type == ARG_SWITCH || it.arg_type == ARG_TOGGLE) return 0;
    if (it.final) return round4(final_length(it) + 1);
    if (!it.multiple) return value_size(it, it.first_word);
    uint32_t size = 4;
    for (int w = 0; w < ws.word_count; w++)
        if (ws.words[w].owner == item) size += 4 + value_size(it, w);
    return size;
}

// A decimal number: optional sign, one or more digits, nothing else; wraps without a check.
bool parse_number(const char *s, uint32_t &value) {
    bool negative = *s == '-';
    if (*s == '+' || *s == '-') s++;
    if (!*s) return false;
    uint32_t n = 0;
    for (; *s; s++) {
        if (*s < '0' || *s > '9') return false;
        n = n * 10 + uint32_t(*s - '0');
    }
    value = negative ? 0u - n : n;
    return true;
}

// Writes word w's value at `at`; false for a /N word that is not a number.
bool write_value(Machine *m, const ArgItem &it, int w, uint32_t at) {
    if (it.arg_type != ARG_NUMBER) {
        hle_string(m, at, word_text(w));
        return true;
    }
    uint32_t n;
    if (!parse_number(word_text(w), n)) return false;
    hle_w32(m, at, n);
    return true;
}

// Fills item i's slot from `data` onwards; returns the next free data address, 0 for a bad number.
uint32_t write_item(Machine *m, int i, uint32_t slot, uint32_t data) {
    const ArgItem &it = ws.items[i];
    if (it.arg_type == ARG_SWITCH) {
        hle_w32(m, slot, 0xFFFFFFFF);
    } else if (it.arg_type == ARG_TOGGLE) {
        hle_w32(m, slot, matches_alias("OFF=NO", word_text(it.first_word)) ? 0 : 0xFFFFFFFF);
    } else if (it.final) {
        uint32_t length = final_length(it);
        const char *from = ws.line + ws.words[it.first_word].start;
        for (uint32_t k = 0; k < length; k++) hle_w8(m, data + k, uint8_t(from[k]));
        hle_w8(m, data + length, 0);
        hle_w32(m, slot, data);
    } else if (it.multiple) {
        uint32_t pointer = data, value = data + 4; // the values follow the array and its final 0
        for (int w = 0; w < ws.word_count; w++) value += ws.words[w].owner == i ? 4 : 0;
        hle_w32(m, slot, data);
        for (int w = 0; w < ws.word_count; w++) {
            if (ws.words[w].owner != i) continue;
            if (!write_value(m, it, w, value)) return 0;
            hle_w32(m, pointer, value);
            pointer += 4;
            value += value_size(it, w);
        }
        hle_w32(m, pointer, 0);
    } else {
        if (!write_value(m, it, it.first_word, data)) return 0;
        hle_w32(m, slot, data);
    }
    return data + item_size(it, i);
}

} // namespace

uint32_t hle_args_read(Machine *m, uint32_t template_text, uint32_t array, uint32_t rdargs,
                       uint32_t cli_args, uint32_t cli_length, uint32_t *code) {
    *code = 0;
    char template_copy[MAX_TEMPLATE + 1];
    if (!template_text) return *code = ARGS_BAD_TEMPLATE, 0;
    read_text(m, template_text, MAX_TEMPLATE, template_copy);
    if ((*code = parse_template(template_copy))) return 0;
    if (!array && ws.item_count) return *code = ARGS_BAD_TEMPLATE, 0;

    uint32_t source = cli_args, limit = cli_args ? cli_length : 0;
    if (rdargs && hle_r32(m, rdargs + RDA_CS_BUFFER)) {
        uint32_t length = hle_r32(m, rdargs + RDA_CS_LENGTH), current = hle_r32(m, rdargs + RDA_CS_CURCHR);
        source = hle_r32(m, rdargs + RDA_CS_BUFFER) + current;
        limit = current < length ? length - current : 0;
    }
    if (read_text(m, source, limit < MAX_LINE + 1 ? limit : MAX_LINE + 1, ws.line) > MAX_LINE)
        return *code = ARGS_LINE_TOO_LONG, 0;
    if ((*code = split_words())) return 0;
    if (ws.word_count == 1 && !ws.words[0].quoted && !std::strcmp(word_text(0), "?")) {
        amiga_fatal(m, "dos: ReadArgs(\"%s\") was asked for help (\"?\"), which prompts on the console",
                    template_copy);
        return 0;
    }
    if ((*code = match_keywords())) return 0;
    fill_positions();
    if ((*code = check_words())) return 0;

    uint32_t size = 4 + (rdargs ? 0 : RDA_SIZE);
    for (int i = 0; i < ws.item_count; i++) size += item_size(ws.items[i], i);
    uint32_t block = hle_alloc(m, size, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!block) return *code = ARGS_NO_FREE_STORE, 0;
    hle_w32(m, block, size);
    uint32_t used = rdargs ? rdargs : block + 4;
    hle_w32(m, used + RDA_DALIST, block);

    uint32_t data = block + 4 + (rdargs ? 0 : RDA_SIZE);
    for (int i = 0; i < ws.item_count; i++) {
        if (ws.items[i].first_word < 0) continue;
        uint32_t next = write_item(m, i, array + 4 * uint32_t(i), data);
        if (!next) {
            hle_args_free(m, used);
            return *code = ARGS_BAD_NUMBER, 0;
        }
        data = next;
    }
    return used;
}

void hle_args_free(Machine *m, uint32_t rdargs) {
    if (!rdargs) return;
    uint32_t block = hle_r32(m, rdargs + RDA_DALIST);
    if (!block) return;
    hle_w32(m, rdargs + RDA_DALIST, 0);
    hle_free(m, block, hle_r32(m, block));
}
