// menu_assets.cpp - the menu's shared files (embedded from assets/ and Debian's Lato fonts at build
// time), the look-up that lets the game's files win, and the readers of the About and welcome
// markup and of the style sheet.
#include "menu_assets.h"

#include <cstring>

// Without extern a const at namespace scope would be private to this file; the bytes and sizes are
// defined elsewhere.
extern const uint8_t menu_asset_about[], menu_asset_floppy[], menu_asset_game_rcss[], menu_asset_welcome[],
    menu_asset_lato_regular[], menu_asset_lato_bold[];
extern const size_t menu_asset_about_size, menu_asset_floppy_size, menu_asset_game_rcss_size,
    menu_asset_welcome_size, menu_asset_lato_regular_size, menu_asset_lato_bold_size;

// The sizes are objects from elsewhere, not constants known here, so the table may be filled at
// start-up before main; a static initialiser in another file must not rely on it.
const MenuAsset sdl_menu_shared[] = {
    {"about.rml", menu_asset_about, menu_asset_about_size},
    {"floppy.png", menu_asset_floppy, menu_asset_floppy_size},
    {"game.rcss", menu_asset_game_rcss, menu_asset_game_rcss_size},
    {"welcome.rml", menu_asset_welcome, menu_asset_welcome_size},
    {"LatoLatin-Regular.ttf", menu_asset_lato_regular, menu_asset_lato_regular_size},
    {"LatoLatin-Bold.ttf", menu_asset_lato_bold, menu_asset_lato_bold_size},
};
const size_t sdl_menu_shared_count = sizeof sdl_menu_shared / sizeof *sdl_menu_shared;

// The last byte is the opacity: the panel and overlay have 0xf0 of 0xff, about 94%, so the picture
// behind shows faintly through them.
const MenuStyle menu_style_default = {
    .text = 0xe0e0e0ff,
    .panel = 0x202020f0,
    .overlay = 0x202020f0,
    .button = 0x303030ff,
    .button_border = 0x808080ff,
    .chosen = 0xe0e0e0ff,
    .chosen_text = 0x181818ff,
    .error_border = 0xc06050ff,
    .error_text = 0xf0c0b0ff,
};

// Both tables are searched in order by exact, case-sensitive name. The result points into a static
// table, so the caller must not free it.
const MenuAsset *sdl_menu_asset(const char *path) {
    const char *name = path;
    // Each separator moves name on, so the last one decides: "assets/floppy.png" gives
    // "floppy.png", and a path without a separator is used whole.
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    for (size_t i = 0; i < sdl_menu_game_count; i++)
        if (!std::strcmp(sdl_menu_game[i].name, name)) return &sdl_menu_game[i];
    for (size_t i = 0; i < sdl_menu_shared_count; i++)
        if (!std::strcmp(sdl_menu_shared[i].name, name)) return &sdl_menu_shared[i];
    return nullptr;
}

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A bounded text that grows at character boundaries and collapses white space.
struct TextOut {
    char *out;
    // size counts the terminating zero, length does not: a 1024-byte buffer holds at most 1023
    // bytes of text.
    size_t size, length;
    bool full;

    // Takes all n bytes or none, which is what keeps a UTF-8 character whole when the caller
    // passes one at a time.
    void put(const char *bytes, size_t n) {
        if (full) return;
        if (length + n >= size) {
            // Once a character has not fitted, full stays set, so a shorter one later cannot slip
            // in after the gap.
            full = true;
            return;
        }
        std::memcpy(out + length, bytes, n);
        length += n;
        out[length] = 0;
    }
    // Drops a space at the start of the text or after another space; trim later removes the one
    // that may be left at the end.
    void put_space() {
        if (length && out[length - 1] != ' ') put(" ", 1);
    }
    void trim() {
        while (length && out[length - 1] == ' ') out[--length] = 0;
    }
};

// The length of the UTF-8 character that starts with byte c.
size_t char_length(unsigned char c) { return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; }

// Looks for word as a whole entry of a space-separated list of n bytes: "row key" contains "key",
// but "keys" does not.
bool has_word(const char *list, size_t n, const char *word) {
    const size_t w = std::strlen(word);
    for (size_t i = 0; i < n;) {
        while (i < n && space(list[i])) i++;
        size_t start = i;
        while (i < n && !space(list[i])) i++;
        if (i - start == w && !std::memcmp(list + start, word, w)) return true;
    }
    return false;
}

// The name comes straight from the markup and has no terminating zero, hence the length comparison
// first. With duplicate names the first variable wins.
const MenuVar *find_var(const MenuVar *vars, int count, const char *name, size_t n) {
    for (int i = 0; i < count; i++)
        if (std::strlen(vars[i].name) == n && !std::memcmp(vars[i].name, name, n)) return &vars[i];
    return nullptr;
}

// One open tag on the reader's stack. The tag name is cut to seven characters.
struct Element {
    char tag[8];
    bool skip;
    bool block; // it opened the current block
    int target; // 0 the block's text, 1 a key row's label, 2 its state
};

constexpr int DEPTH_MAX = 16;

// The parser's state. read_text and read_tag take turns moving `at` forward; the stack records
// which open elements hide or redirect text, and `block` is the slot blocks[count], not yet
// counted while it is being filled.
struct MarkupReader {
    const char *src;
    size_t length, at;
    const MenuVar *vars;
    int var_count;
    MenuBlock *blocks;
    int max, count;
    Element stack[DEPTH_MAX];
    int depth;
    MenuBlock *block; // the block being filled, or null
    TextOut text, detail;

    // A hidden element hides everything inside it, so the whole stack is checked and not just its
    // top.
    bool skipping() const {
        for (int i = 0; i < depth; i++)
            if (stack[i].skip) return true;
        return false;
    }
    // The innermost element with a target decides, so a tag nested inside a label span still
    // writes to the label.
    int target() const {
        for (int i = depth - 1; i >= 0; i--)
            if (stack[i].target) return stack[i].target;
        return 0;
    }

    void open_block(int kind) {
        close_block();
        // With the array full, block stays null and put_text drops the text.
        if (count == max) return;
        block = &blocks[count];
        block->kind = kind;
        block->text[0] = block->detail[0] = 0;
        text = {block->text, sizeof block->text, 0, false};
        detail = {block->detail, sizeof block->detail, 0, false};
    }
    // Counts the block only if it has text. An empty one leaves count unchanged, so the next block
    // reuses its slot.
    void close_block() {
        if (!block) return;
        text.trim();
        detail.trim();
        if (block->text[0] || block->detail[0]) count++;
        block = nullptr;
    }

    void put_text(const char *bytes, size_t n) {
        if (skipping()) return;
        // Text outside any block starts a paragraph. The white space between two blocks does so
        // too, but that paragraph stays empty and close_block does not count it.
        if (!block) open_block(MENU_BLOCK_PARAGRAPH);
        if (!block) return;
        // Targets 0 and 1 share the text buffer, because a key row's label is its block's text.
        TextOut &to = target() == 2 ? detail : text;
        for (size_t i = 0; i < n;) {
            if (space(bytes[i])) {
                to.put_space();
                i++;
                continue;
            }
            size_t c = char_length(static_cast<unsigned char>(bytes[i]));
            // A character cut off by the end of the input is shortened to the bytes that exist, so
            // nothing past them is read.
            if (i + c > n) c = n - i;
            to.put(bytes + i, c);
            i += c;
        }
    }

    // Text up to the next tag, with its variables and entities.
    void read_text() {
        while (at < length && src[at] != '<') {
            // A variable needs both closing braces; otherwise the first brace is taken below as
            // ordinary text. "{{ title }}" looks up "title", with the inner white space removed.
            if (src[at] == '{' && at + 1 < length && src[at + 1] == '{') {
                const char *end = static_cast<const char *>(std::memchr(src + at + 2, '}', length - at - 2));
                if (end && end + 1 < src + length && end[1] == '}') {
                    size_t start = at + 2, n = size_t(end - src) - start;
                    while (n && space(src[start])) start++, n--;
                    while (n && space(src[start + n - 1])) n--;
                    // An unknown variable, or one with null text, yields nothing. The value goes
                    // straight to put_text, so a '<' or '&' in it stays literal.
                    if (const MenuVar *v = find_var(vars, var_count, src + start, n))
                        if (v->text) put_text(v->text, std::strlen(v->text));
                    at = size_t(end - src) + 2;
                    continue;
                }
            }
            if (src[at] == '&') {
                // Decoded once, from left to right: "&amp;lt;" becomes "&lt;", not "<". Any other
                // entity stays as written.
                static const struct {
                    const char *name;
                    char c;
                } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
                bool decoded = false;
                for (const auto &e : entities) {
                    size_t n = std::strlen(e.name);
                    if (at + n <= length && !std::memcmp(src + at, e.name, n)) {
                        put_text(&e.c, 1);
                        at += n;
                        decoded = true;
                        break;
                    }
                }
                if (decoded) continue;
            }
            size_t run = at;
            while (run < length && src[run] != '<' && src[run] != '{' && src[run] != '&') run++;
            // A '{' or '&' that started nothing above ends the run at once; taking it as one plain
            // character keeps the loop moving.
            if (run == at) run++;
            put_text(src + at, run - at);
            at = run;
        }
    }

    // The value of attribute `name` inside the tag text [from, to), or null.
    static const char *attribute(const char *from, const char *to, const char *name, size_t *n) {
        const size_t w = std::strlen(name);
        // The bound leaves room for the '=' and the opening quote, so p[w] and p[w + 1] lie inside
        // the tag.
        for (const char *p = from; p + w + 2 <= to; p++) {
            // The name must follow white space or start the range, so looking for "class" does not
            // match the end of "data-class".
            if (std::memcmp(p, name, w) || p[w] != '=' || (p > from && !space(p[-1]))) continue;
            const char quote = p[w + 1];
            if (quote != '"' && quote != '\'') continue;
            const char *value = p + w + 2;
            const char *end = static_cast<const char *>(std::memchr(value, quote, size_t(to - value)));
            // *n is written only when a value is found. The value points into the markup and has
            // no terminating zero.
            if (!end) return nullptr;
            *n = size_t(end - value);
            return value;
        }
        return nullptr;
    }

    void read_tag() {
        // Comments come first, as they may contain '>' and tags. One that is never closed swallows
        // the rest of the markup.
        if (at + 4 <= length && !std::memcmp(src + at, "<!--", 4)) {
            const char *end = nullptr;
            for (size_t i = at + 4; i + 3 <= length; i++)
                if (!std::memcmp(src + i, "-->", 3)) {
                    end = src + i + 3;
                    break;
                }
            at = end ? size_t(end - src) : length;
            return;
        }
        // The tag ends at the first '>', even inside quotes, so an attribute's value must not
        // contain one.
        const char *close = static_cast<const char *>(std::memchr(src + at, '>', length - at));
        if (!close) {
            at = length;
            return;
        }
        const char *p = src + at + 1, *end = close;
        // Moved past the tag before it is examined, so each return below leaves the reader further
        // on.
        at = size_t(close - src) + 1;
        const bool closing = *p == '/';
        if (closing) p++;
        const bool self_closing = end > p && end[-1] == '/';
        char tag[8] = {};
        // Setting bit 0x20 lowers letters and leaves digits alone, so "H1" reads as "h1". Long
        // names are cut alike in opening and closing tags and still match.
        for (size_t i = 0; p < end && !space(*p) && *p != '/'; p++)
            if (i + 1 < sizeof tag) tag[i++] = char(*p | 0x20);
        if (closing) {
            // Close up to the matching element; a stray closing tag is ignored.
            for (int i = depth - 1; i >= 0; i--) {
                if (std::strcmp(stack[i].tag, tag)) continue;
                bool ends_block = false;
                // Elements left open inside the matched one close with it: in "<p><b>text</p>" the
                // </p> removes both from the stack and ends the paragraph.
                for (int k = i; k < depth; k++) ends_block = ends_block || stack[k].block;
                depth = i;
                if (ends_block) close_block();
                break;
            }
            return;
        }
        // A self-closing tag holds no text, so it is neither pushed nor allowed to open a block.
        if (self_closing) return;
        size_t n = 0;
        const char *cls = attribute(p, end, "class", &n);
        // Copied out because the data-if look-up below reuses n.
        const size_t class_length = cls ? n : 0;
        Element e = {};
        std::memcpy(e.tag, tag, sizeof tag);
        if (const char *cond = attribute(p, end, "data-if", &n)) {
            const MenuVar *v = find_var(vars, var_count, cond, n);
            // A name that no variable has counts as false, so the element is hidden.
            e.skip = !(v && v->flag);
        }
        // e is not on the stack yet, so its own flag is tested as well. A hidden element opens no
        // block, and closing it therefore leaves the block around it open.
        if (!skipping() && !e.skip) {
            int kind = -1;
            if (!std::strcmp(tag, "h1")) kind = MENU_BLOCK_HEADING;
            if (!std::strcmp(tag, "h2")) kind = MENU_BLOCK_SUBHEADING;
            if (!std::strcmp(tag, "p")) kind = MENU_BLOCK_PARAGRAPH;
            if (!std::strcmp(tag, "div") && cls && has_word(cls, class_length, "key")) kind = MENU_BLOCK_KEY;
            if (kind >= 0) {
                open_block(kind);
                e.block = true;
            }
            if (!std::strcmp(tag, "span") && cls && block && block->kind == MENU_BLOCK_KEY) {
                if (has_word(cls, class_length, "label")) e.target = 1;
                if (has_word(cls, class_length, "state")) e.target = 2;
            }
            // A paragraph's text outside any block goes on in a block of its own.
            if (!std::strcmp(tag, "div") && kind < 0 && block && !block_open_in_stack()) close_block();
        }
        // Hidden elements are pushed too; that is how skipping() hears of them.
        if (depth < DEPTH_MAX) stack[depth++] = e;
    }

    // Tells a block opened by a tag, which its closing tag ends, from the paragraph that put_text
    // opens for loose text.
    bool block_open_in_stack() const {
        for (int i = 0; i < depth; i++)
            if (stack[i].block) return true;
        return false;
    }
};

} // namespace

int menu_markup_read(const char *markup, size_t length, const MenuVar *vars, int var_count, MenuBlock *blocks,
                     int max) {
    MarkupReader r = {};
    r.src = markup;
    r.length = length;
    r.vars = vars;
    r.var_count = var_count;
    r.blocks = blocks;
    r.max = max;
    // Each reader moves `at` forward by at least one byte, so the loop ends. The length sets the
    // limit; the markup needs no terminating zero.
    while (r.at < length) {
        if (markup[r.at] == '<')
            r.read_tag();
        else
            r.read_text();
    }
    // A block is counted when it closes, so the last one would be lost without this.
    r.close_block();
    return r.count;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" as 0xRRGGBBAA; false for anything else.
bool parse_colour(const char *text, size_t n, uint32_t *out) {
    if (!n || text[0] != '#') return false;
    text++, n--;
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    uint32_t c = 0;
    for (size_t i = 0; i < n; i++) {
        const int d = hex_digit(text[i]);
        if (d < 0) return false;
        // For "#f80" the digits double to 0xff, 0x88 and 0x00, giving 0xff8800; the line below
        // then adds full opacity: 0xff8800ff.
        c = n < 6 ? c << 8 | uint32_t(d * 17) : c << 4 | uint32_t(d); // #abc is #aabbcc
    }
    *out = n == 3 || n == 6 ? c << 8 | 0xFF : c;
    return true;
}

// Ties a selector and property to the MenuStyle field they set. Making another colour adjustable
// takes one more row in the table below.
struct StyleSlot {
    const char *selector, *property;
    uint32_t MenuStyle::*colour;
};

// Compared as plain strings, case included: "button.chosen" is a fixed name here, and nothing
// cascades from "button" to it.
const StyleSlot style_slots[] = {
    {"body", "color", &MenuStyle::text},
    {"#panel", "background-color", &MenuStyle::panel},
    {".overlay", "background-color", &MenuStyle::overlay},
    {"button", "background-color", &MenuStyle::button},
    {"button", "border-color", &MenuStyle::button_border},
    {"button.chosen", "background-color", &MenuStyle::chosen},
    {"button.chosen", "color", &MenuStyle::chosen_text},
    {".note.error", "border-color", &MenuStyle::error_border},
    {".note.error", "color", &MenuStyle::error_text},
};

// A bounded word being read: text beyond its size is dropped, so it matches nothing.
struct Word {
    char text[128];
    size_t length;
    void clear() { length = 0, text[0] = 0; }
    void put(char c) {
        if (length + 1 < sizeof text) text[length++] = c, text[length] = 0;
    }
};

// The word without white space at either end.
const char *stripped(Word &w) {
    while (w.length && space(w.text[w.length - 1])) w.text[--w.length] = 0;
    // White space at the front is stepped over, not removed, so the result points into w and holds
    // until w is next written.
    const char *t = w.text;
    while (space(*t)) t++;
    return t;
}

// Sets the colour for each selector in a comma-separated list. Pairs without a slot in the table
// change nothing.
void apply(Word &selectors, Word &property, Word &value, MenuStyle *style) {
    const char *prop = stripped(property), *val = stripped(value);
    uint32_t colour;
    // A value that is not a colour leaves the style as it was.
    if (!parse_colour(val, std::strlen(val), &colour)) return;
    Word one;
    for (const char *s = selectors.text;; s++) {
        one.clear();
        while (*s && *s != ',') one.put(*s++);
        const char *sel = stripped(one);
        for (const StyleSlot &slot : style_slots)
            if (!std::strcmp(sel, slot.selector) && !std::strcmp(prop, slot.property)) style->*slot.colour = colour;
        // Checked before the loop's s++, which steps over a comma but must not step over the
        // terminating zero.
        if (!*s) return;
    }
}

} // namespace

// A state machine over single characters that writes each colour as its declaration ends, so a
// later rule wins over an earlier one. Colours without a rule are untouched, so style must hold
// its defaults beforehand. A declaration cut off by the end of the sheet is dropped.
void menu_style_read(const char *sheet, size_t length, MenuStyle *style) {
    enum { SELECTORS, PROPERTY, VALUE } state = SELECTORS;
    Word selectors, property, value;
    selectors.clear(), property.clear(), value.clear();
    for (size_t i = 0; i < length; i++) {
        const char c = sheet[i];
        // Comments are removed in any state, and the text on either side of one is joined.
        if (c == '/' && i + 1 < length && sheet[i + 1] == '*') {
            for (i += 2; i + 1 < length && !(sheet[i] == '*' && sheet[i + 1] == '/'); i++) {
            }
            i++; // onto the comment's '/'
            continue;
        }
        switch (state) {
        case SELECTORS:
            if (c == '{') {
                state = PROPERTY;
                property.clear();
            } else {
                selectors.put(c);
            }
            break;
        case PROPERTY:
            if (c == ':') {
                state = VALUE;
                value.clear();
            } else if (c == ';') {
                // A declaration without a colon is thrown away at its semicolon.
                property.clear();
            } else if (c == '}') {
                state = SELECTORS;
                selectors.clear();
            } else {
                property.put(c);
            }
            break;
        case VALUE:
            // The last declaration may lack its semicolon: in "body{color:#fff}" the '}' both
            // applies the colour and ends the rule.
            if (c == ';' || c == '}') {
                apply(selectors, property, value, style);
                property.clear();
                state = PROPERTY;
                if (c == '}') {
                    state = SELECTORS;
                    selectors.clear();
                }
            } else {
                value.put(c);
            }
            break;
        }
    }
}
