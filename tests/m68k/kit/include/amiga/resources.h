/* resources.h - calls into the resources: the CIA resources' functions on the base that
 * OpenResource gave for "ciaa.resource" or "ciab.resource" (passed first, as AmigaOS declares
 * them), and potgo.resource's through PotgoBase, which a program sets from OpenResource. */
#ifndef AMIGA_RESOURCES_H
#define AMIGA_RESOURCES_H

#include <amiga/calls.h>

#define LVO_AddICRVector -6
#define LVO_RemICRVector -12
#define LVO_AbleICR -18
#define LVO_SetICR -24

#define LVO_AllocPotBits -6
#define LVO_FreePotBits -12
#define LVO_WritePotgo -18

extern struct Library *PotgoBase;

static inline struct Interrupt *AddICRVector(struct Library *resource, LONG iCRBit, struct Interrupt *interrupt)
{
    register long amiga_iCRBit __asm("d0") = iCRBit;
    register long amiga_interrupt __asm("a1") = (long)interrupt;
    AMIGA_CALL(resource, LVO_AddICRVector, , "r"(amiga_iCRBit), "r"(amiga_interrupt));
    return (struct Interrupt *)amiga_d0;
}

static inline void RemICRVector(struct Library *resource, LONG iCRBit, struct Interrupt *interrupt)
{
    register long amiga_iCRBit __asm("d0") = iCRBit;
    register long amiga_interrupt __asm("a1") = (long)interrupt;
    AMIGA_CALL(resource, LVO_RemICRVector, , "r"(amiga_iCRBit), "r"(amiga_interrupt));
}

static inline WORD AbleICR(struct Library *resource, LONG mask)
{
    register long amiga_mask __asm("d0") = mask;
    AMIGA_CALL(resource, LVO_AbleICR, , "r"(amiga_mask));
    return (WORD)amiga_d0;
}

static inline WORD SetICR(struct Library *resource, LONG mask)
{
    register long amiga_mask __asm("d0") = mask;
    AMIGA_CALL(resource, LVO_SetICR, , "r"(amiga_mask));
    return (WORD)amiga_d0;
}

AMIGA_FN(UWORD, AllocPotBits, PotgoBase, (ULONG, bits, d0))
AMIGA_FN(void, FreePotBits, PotgoBase, (ULONG, bits, d0))
AMIGA_FN(void, WritePotgo, PotgoBase, (ULONG, word, d0), (ULONG, mask, d1))

#endif
