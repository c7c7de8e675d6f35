/* intuition_types.h - intuition.library's structures that programs fill or read whole, with their
 * AmigaOS layouts: NewScreen, NewWindow and IntuiMessage (its exec Message kept as 20 bytes; cast
 * the message itself for GetMsg and ReplyMsg). Screen and Window are read at their published
 * offsets with the macros below. */
#ifndef AMIGA_INTUITION_TYPES_H
#define AMIGA_INTUITION_TYPES_H

#include <amiga/types.h>

struct BitMap;
struct MsgPort;
struct RastPort;
struct Screen;
struct ViewPort;
struct Window;

struct NewScreen {
    WORD LeftEdge, TopEdge, Width, Height, Depth;
    UBYTE DetailPen, BlockPen;
    UWORD ViewModes, Type;
    APTR Font;
    const char *DefaultTitle;
    APTR Gadgets;
    struct BitMap *CustomBitMap;
};
_Static_assert(sizeof(struct NewScreen) == 32, "NewScreen");

struct NewWindow {
    WORD LeftEdge, TopEdge, Width, Height;
    UBYTE DetailPen, BlockPen;
    ULONG IDCMPFlags, Flags;
    APTR FirstGadget, CheckMark;
    const char *Title;
    struct Screen *Screen;
    struct BitMap *BitMap;
    WORD MinWidth, MinHeight;
    UWORD MaxWidth, MaxHeight, Type;
};
_Static_assert(sizeof(struct NewWindow) == 48, "NewWindow");

struct IntuiMessage {
    UBYTE ExecMessage[20];
    ULONG Class;
    UWORD Code, Qualifier;
    APTR IAddress;
    WORD MouseX, MouseY;
    ULONG Seconds, Micros;
    struct Window *IDCMPWindow;
    struct IntuiMessage *SpecialLink;
};
_Static_assert(sizeof(struct IntuiMessage) == 52, "IntuiMessage");

#define SCREEN_VIEWPORT(s) ((struct ViewPort *)((UBYTE *)(s) + 44))
#define SCREEN_BITMAP(s) ((struct BitMap *)((UBYTE *)(s) + 184))
#define WINDOW_RPORT(w) (*(struct RastPort **)((UBYTE *)(w) + 50))
#define WINDOW_USERPORT(w) (*(struct MsgPort **)((UBYTE *)(w) + 86))

#endif
