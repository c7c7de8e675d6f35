/* vbr.c - a program that moves the vector base. A second after it starts it copies the vector
 * table to a table of its own, points the copy's level 3 autovector (the vertical blank's) at a
 * handler that counts the interrupt and passes it on to the system's, and moves VBR to the copy;
 * then it prints the count every ten frames. A machine that loses the moved VBR stops counting;
 * one that keeps it where the table is not yet built jumps through an empty vector. */
#include <kit.h>

static ULONG table[256];
volatile ULONG vbr_interrupts;
ULONG vbr_system_level3;

void vbr_level3(void);
__asm__("    .globl vbr_level3\n"
        "vbr_level3:\n"
        "    addq.l  #1,vbr_interrupts\n"
        "    move.l  vbr_system_level3,-(%sp)\n"
        "    rts\n");

int main(const char *args, ULONG length)
{
    (void)args;
    (void)length;
    Delay(50);
    APTR stack = SuperState();
    const ULONG *vectors;
    __asm__ volatile("movec %%vbr,%0" : "=d"(vectors));
    for (int i = 0; i < 256; i++) table[i] = vectors[i];
    vbr_system_level3 = table[27];
    table[27] = (ULONG)vbr_level3;
    __asm__ volatile("movec %0,%%vbr" : : "d"(table) : "memory");
    UserState(stack);
    printf("vbr: moved to 0x%x\n", (unsigned)table);
    for (;;) {
        Delay(10);
        printf("vbr: %u interrupts\n", (unsigned)vbr_interrupts);
    }
}
