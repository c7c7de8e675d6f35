/* utility.h - utility.library calls through UtilityBase (the program opens the library). */
#ifndef AMIGA_UTILITY_H
#define AMIGA_UTILITY_H

#include <amiga/calls.h>
#include <amiga/lvo_utility.h>

/* Gives C code typed calls to utility.library, which work once UtilityBase holds the opened
   library. */
extern struct Library *UtilityBase;

/* NextTagItem takes the address of the list pointer because it advances it. The two division calls
   return the quotient; their divisor must not be zero. */
AMIGA_FN(struct TagItem *, NextTagItem, UtilityBase, (struct TagItem **, tagListPtr, a0))
AMIGA_FN(LONG, SMult32, UtilityBase, (LONG, arg1, d0), (LONG, arg2, d1))
AMIGA_FN(ULONG, UMult32, UtilityBase, (ULONG, arg1, d0), (ULONG, arg2, d1))
AMIGA_FN(LONG, SDivMod32, UtilityBase, (LONG, dividend, d0), (LONG, divisor, d1))
AMIGA_FN(ULONG, UDivMod32, UtilityBase, (ULONG, dividend, d0), (ULONG, divisor, d1))
AMIGA_FN(LONG, Stricmp, UtilityBase, (CONST_STRPTR, string1, a0), (CONST_STRPTR, string2, a1))
AMIGA_FN(LONG, Strnicmp, UtilityBase, (CONST_STRPTR, string1, a0), (CONST_STRPTR, string2, a1), (LONG, length, d0))
AMIGA_FN(UBYTE, ToUpper, UtilityBase, (ULONG, character, d0))
AMIGA_FN(UBYTE, ToLower, UtilityBase, (ULONG, character, d0))

#endif
