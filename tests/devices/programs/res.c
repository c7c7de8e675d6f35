/* res.c - the resources and utility.library as a program sees them, one case named by the first
 * argument:
 *   "cia"      a handler of its own on CIA-B timer A through ciab.resource, counting the
 *              interrupts of a timer of 1,419 E ticks for a second; bits the system holds;
 *              AbleICR and SetICR on CIA-B's unused serial bit;
 *   "potgo"    AllocPotBits, FreePotBits and WritePotgo;
 *   "disk"     disk.resource's DiscResource;
 *   "utility"  NextTagItem, the multiplications and divisions, the case-insensitive strings;
 *   "icr5", "remicr7", "sdiv0", "udiv0", "tagloop", "diskcall", "findtag"  calls the system refuses. */
#include "devtest.h"
#include <amiga/resources.h>
#include <amiga/utility.h>

#define TAG_DONE 0
#define TAG_IGNORE 1
#define TAG_MORE 2
#define TAG_SKIP 3
#define TAG_USER 0x80000000UL

struct TagItem {
    ULONG ti_Tag, ti_Data;
};

/* The CIA-B registers of timer A. */
#define CIAB_TALO (*(volatile UBYTE *)0xBFD400)
#define CIAB_TAHI (*(volatile UBYTE *)0xBFD500)
#define CIAB_CRA (*(volatile UBYTE *)0xBFDE00)
#define CRA_START 0x01
#define CRA_LOAD 0x10

/* The handler: is_Data in A1 is a counter. */
void count_entry(void);
/* The counter's address arrives in A1. The routine changes nothing but the long found there, so it
   has no register to save. */
__asm__(".pushsection .text\n"
        "count_entry:\n"
        "    addq.l #1,(%a1)\n"
        "    rts\n"
        ".popsection\n");

/* Changed by the interrupt handler, so it must be volatile for cia() to read the current value
   after Delay. */
static volatile ULONG count;
static struct Interrupt counter = {{0, 0, NT_INTERRUPT, 0, "counter"}, (APTR)&count, count_entry};
/* Its is_Data is 0, so its code would count at address 0 if it ran. cia() offers it just for bits
   that should already have a holder. */
static struct Interrupt other = {{0, 0, NT_INTERRUPT, 0, "other"}, 0, count_entry};

/* The vector goes in before the timer starts and comes out after it stops, so no underflow of this
   timer meets a missing handler. */
static void cia(void)
{
    struct Library *ciaa = OpenResource("ciaa.resource"), *ciab = OpenResource("ciab.resource");
    /* AddICRVector returns null when it installs the handler, otherwise the interrupt that already
       holds the bit. */
    struct Interrupt *holder = AddICRVector(ciaa, 0, &other);
    printf("ciaa bit 0: held by %s at %lx\n", holder ? holder->is_Node.ln_Name : "nobody", (ULONG)holder);
    /* The initialisers run in order, so counter gets the free bit and other is turned away with
       counter as the holder. */
    struct Interrupt *first = AddICRVector(ciab, 0, &counter), *second = AddICRVector(ciab, 0, &other);
    printf("ciab bit 0: %lx, then held by %s\n", (ULONG)first, second ? second->is_Node.ln_Name : "nobody");

    const UWORD latch = 1419;
    /* 1419 is 0x058B, so the low register takes 0x8B and the high one 0x05. The load strobe then
       copies the whole latch into the counter as the timer starts. */
    CIAB_TALO = latch & 0xFF;
    CIAB_TAHI = latch >> 8;
    CIAB_CRA = CRA_START | CRA_LOAD;
    ULONG start = eclock();
    count = 0;
    Delay(50);
    ULONG counted = count, elapsed = eclock() - start;
    CIAB_CRA = 0;
    printf("timer: %lu interrupts in %lu E ticks of %u\n", counted, elapsed, latch);

    /* The interrupt other does not hold the bit, so this must leave counter in place and the bit
       enabled. */
    RemICRVector(ciab, 0, &other);
    WORD kept = AbleICR(ciab, 0);
    RemICRVector(ciab, 0, &counter);
    printf("removed: a stranger's leaves %x, the holder's %x\n", kept, AbleICR(ciab, 0));

    WORD able[3];
    /* AbleICR returns the mask from before the call, and bit 7 of the argument picks set or clear:
       0x88 enables bit 3, 0x08 disables it. An argument of 0 names no bit, so it just reads. */
    able[0] = AbleICR(ciab, 0);
    AbleICR(ciab, 0x88);
    able[1] = AbleICR(ciab, 0);
    AbleICR(ciab, 0x08);
    able[2] = AbleICR(ciab, 0);
    printf("ableicr: %x %x %x\n", able[0], able[1], able[2]);
    WORD set[4];
    /* SetICR works the same way on the pending requests. Bit 3 was disabled just above, so raising
       its request calls no handler. */
    set[0] = SetICR(ciab, 0x88);
    set[1] = SetICR(ciab, 0);
    set[2] = SetICR(ciab, 0x08);
    set[3] = SetICR(ciab, 0);
    printf("seticr bit 3: %x %x %x %x\n", set[0] & 8, set[1] & 8, set[2] & 8, set[3] & 8);
}

static void potgo(void)
{
    PotgoBase = OpenResource("potgo.resource");
    /* AllocPotBits grants whichever of the wanted bits are free: with 0xC000 taken, 0x4100 yields
       just 0x0100. Freeing 0x4000 lets the third call get all of 0x4001. */
    UWORD a = AllocPotBits(0xC000), b = AllocPotBits(0x4100);
    FreePotBits(0x4000);
    UWORD c = AllocPotBits(0x4001);
    /* The second argument masks the bits to change. The first write leaves 0x0F00 and the second
       clears 0x0300 of it, giving 0x0C00. */
    WritePotgo(0xFF00, 0x0F00);
    WritePotgo(0x0000, 0x0300);
    printf("potgo: %x %x %x\n", a, b, c);
}

static void disk(void)
{
    struct DiscResource {
        UBYTE library[34];
        APTR dr_Current;
        UBYTE dr_Flags, dr_pad;
        APTR dr_SysLib, dr_CiaResource;
        ULONG dr_UnitID[4];
        struct List dr_Waiting;
    } *dr = OpenResource("disk.resource");
    /* An empty exec list has its head pointing at its own lh_Tail field, which is what the last
       value tests. */
    printf("disk: flags %x, exec %d, ciab %d, units %lu %lu %lu %lu, nobody waiting %d\n", dr->dr_Flags,
           dr->dr_SysLib == SysBase, dr->dr_CiaResource == OpenResource("ciab.resource"), dr->dr_UnitID[0],
           dr->dr_UnitID[1], dr->dr_UnitID[2], dr->dr_UnitID[3],
           dr->dr_Waiting.lh_Head == (struct Node *)&dr->dr_Waiting.lh_Tail);
}

/* One line: each item NextTagItem gives, then the list pointer it leaves. */
static void tags(const char *name, struct TagItem *list)
{
    /* An item takes at most 20 characters: a space, eight hex digits, an equals sign and ten
       decimal digits. With n below 80 the text ends by 99, and the final null still fits. */
    char line[100];
    int n = snprintf(line, sizeof line, "%s:", name);
    struct TagItem *item;
    while ((item = NextTagItem(&list)) && n < 80) n += snprintf(line + n, sizeof line - n, " %lx=%lu", item->ti_Tag, item->ti_Data);
    printf("%s, then %lx\n", line, (ULONG)list);
}

/* The utility divisions, with the remainder from D1. */
#define DIVMOD(name, type, lvo)                                                                    \
    static type name(type dividend, type divisor, type *remainder)                                 \
    {                                                                                              \
        register long amiga_dividend __asm("d0") = (long)dividend;                                 \
        register long amiga_divisor __asm("d1") = (long)divisor;                                   \
        AMIGA_CALL(UtilityBase, lvo, , "r"(amiga_dividend), "r"(amiga_divisor));                    \
        *remainder = (type)amiga_d1;                                                               \
        return (type)amiga_d0;                                                                     \
    }
/* A C return value carries D0 alone, so the generated function pins both operands to their
   registers and fetches the remainder from D1 itself. */
DIVMOD(sdivmod, LONG, LVO_SDivMod32)
DIVMOD(udivmod, ULONG, LVO_UDivMod32)

static void utility(void)
{
    static struct TagItem ignore[] = {{TAG_IGNORE, 5}, {TAG_USER | 1, 11}, {TAG_DONE, 0}};
    static struct TagItem more[] = {{TAG_USER | 4, 3}, {TAG_DONE, 0}};
    /* TAG_SKIP with 1 passes over itself and the next item, so the walk yields TAG_USER | 3, then
       follows TAG_MORE into the other array, whose TAG_DONE ends it. */
    static struct TagItem skip[] = {{TAG_SKIP, 1}, {TAG_USER | 2, 1}, {TAG_USER | 3, 2}, {TAG_MORE, (ULONG)more}};
    tags("ignore", ignore);
    tags("skip", skip);
    tags("none", 0);

    /* Quotients round toward zero and the remainder takes the dividend's sign: -7 / 2 gives -3 and
       -1. The last pair overflows a LONG. */
    static const LONG signed_cases[][2] = {{-7, 2}, {7, -2}, {-2147483647 - 1, -1}};
    for (unsigned i = 0; i < sizeof signed_cases / sizeof *signed_cases; i++) {
        LONG r, q = sdivmod(signed_cases[i][0], signed_cases[i][1], &r);
        printf("sdivmod %ld %ld: %ld %ld\n", signed_cases[i][0], signed_cases[i][1], q, r);
    }
    ULONG r, q = udivmod(0xFFFFFFFFUL, 16, &r);
    printf("udivmod ffffffff 10: %lx %lu\n", q, r);
    /* The full unsigned product is 0x100010000, of which the low 32 bits, 0x10000, are returned. */
    printf("mult: %ld %lx\n", SMult32(-3, 7), UMult32(0x10000, 0x10001));

    static const struct {
        const char *a, *b;
        LONG n; /* -1: Stricmp */
    } strings[] = {
        {"Hello", "hELLO", -1}, {"abc", "ABD", -1}, {"b", "A", -1}, {"ab", "A", -1},
        {"HelloX", "helloY", 5}, {"abc", "abd", 0}, {"abc", "ABD", 3}, {"[", "{", -1},
    };
    for (unsigned i = 0; i < sizeof strings / sizeof *strings; i++) {
        LONG n = strings[i].n;
        LONG result = n < 0 ? Stricmp(strings[i].a, strings[i].b) : Strnicmp(strings[i].a, strings[i].b, n);
        printf("%s %s %ld: %ld\n", strings[i].a, strings[i].b, n, result);
    }
    /* The brace and the at sign sit just outside the letter ranges and must stay as they are.
       0x1E1 tests a value wider than a byte. */
    printf("case: %c%c%c %x %c%c%c\n", ToUpper('a'), ToUpper('{'), ToUpper('z'), ToUpper(0x1E1), ToLower('Z'),
           ToLower('@'), ToLower('A'));
}

int main(const char *args, ULONG length)
{
    static struct {
        struct IORequest io;
        struct timeval time;
    } timer;
    if (OpenDevice("timer.device", 0, &timer.io, 0)) return 20;
    TimerBase = timer.io.io_Device;
    UtilityBase = OpenLibrary("utility.library", 39);
    LONG r;
    if (first_word(args, length, "cia", 0)) {
        cia();
    } else if (first_word(args, length, "potgo", 0)) {
        potgo();
    } else if (first_word(args, length, "disk", 0)) {
        disk();
    } else if (first_word(args, length, "utility", 0)) {
        utility();
    } else if (first_word(args, length, "icr5", 0)) {
        /* 13 is 8 + 5, and the refusal is expected to name bit 5, the low three bits of the
           number. */
        AddICRVector(OpenResource("ciab.resource"), 13, &counter);
    } else if (first_word(args, length, "remicr7", 0)) {
        RemICRVector(OpenResource("ciaa.resource"), 7, &counter);
    } else if (first_word(args, length, "sdiv0", 0)) {
        sdivmod(1, 0, &r);
    } else if (first_word(args, length, "udiv0", 0)) {
        udivmod(1, 0, (ULONG *)&r);
    } else if (first_word(args, length, "tagloop", 0)) {
        /* The second item points back at the first and neither is a tag to return, so the walk has
           no end. */
        static struct TagItem loop[] = {{TAG_IGNORE, 0}, {TAG_MORE, (ULONG)loop}};
        struct TagItem *list = loop;
        /* The address goes out first because the next call is not expected to return, and the test
           builds its expected message from it. */
        printf("list %lx\n", (ULONG)loop);
        NextTagItem(&list);
    } else if (first_word(args, length, "diskcall", 0)) {
        struct Library *disk = OpenResource("disk.resource");
        AMIGA_CALL(disk, -6, );
    } else if (first_word(args, length, "findtag", 0)) {
        AMIGA_CALL(UtilityBase, LVO_FindTagItem, );
    }
    return 0;
}
