/* graphics_types.h - graphics.library's display structures with their AmigaOS layouts, for
 * programs that build Views, ViewPorts, bitmaps, user copper lists and sprites themselves: View,
 * ViewPort, RasInfo, BitMap, ColorMap, cprlist, CopList, CopIns, UCopList, SimpleSprite and
 * RastPort, with the mode, copper and draw-mode constants that go with them; and for drawing,
 * Rectangle, Region, RegionRectangle, Layer and TextFont.
 *
 * The 68k ABI aligns 16- and 32-bit fields to 2 bytes, as Amiga compilers do; the sizes are
 * checked below. */
#ifndef AMIGA_GRAPHICS_TYPES_H
#define AMIGA_GRAPHICS_TYPES_H

#include <amiga/types.h>

/* Describes display and drawing data in memory exactly as graphics.library reads it, so a program
   can fill the structures itself. A View starts a chain of ViewPorts, each leading through RasInfo
   to a BitMap and its planes. MakeVPort hangs CopLists on the ViewPort, and MrgCop turns them into
   the cprlists that the View points to. For drawing, a RastPort joins a BitMap with a font, pens
   and an optional Layer. Field order and width are fixed by the library, and the assertions stop
   the build if they shift. */
struct AreaInfo;
struct GelsInfo;
struct Layer;
struct TmpRas;
struct ViewPortExtra;
struct PaletteExtra;

/* ViewPort.Modes */
#define GENLOCK_VIDEO 0x0002
#define LACE 0x0004
#define DOUBLESCAN 0x0008
#define SUPERHIRES 0x0020
#define PFBA 0x0040
#define EXTRA_HALFBRITE 0x0080
#define GENLOCK_AUDIO 0x0100
/* With DUALPF the second playfield comes from the RasInfo that the first one's Next points to. */
#define DUALPF 0x0400
#define HAM 0x0800
#define EXTENDED_MODE 0x1000
#define VP_HIDE 0x2000
#define SPRITES 0x4000
/* The mode bits combine with OR, as in HIRES | LACE, 0x8004. This one is the top bit of a 16-bit
   field, so Modes has to stay unsigned. */
#define HIRES 0x8000

/* CopIns.OpCode */
#define COPPER_MOVE 0
#define COPPER_WAIT 1
#define CPRNXTBUF 2

/* RastPort.DrawMode */
#define JAM1 0
#define JAM2 1
#define COMPLEMENT 2
/* A modifier added to one of the modes above: JAM2 | INVERSVID is 5. */
#define INVERSVID 4

#define SETCHIPREV_BEST 0xFFFFFFFFUL

/* Depth tells how many entries of Planes are in use. InitBitMap sets the sizes but not the plane
   pointers, which the program stores itself. Rows are whole 16-bit words, so 320 pixels take 40
   bytes. */
struct BitMap {
    UWORD BytesPerRow;
    UWORD Rows;
    UBYTE Flags;
    UBYTE Depth;
    UWORD pad;
    PLANEPTR Planes[8];
};

struct RasInfo {
    struct RasInfo *Next;
    struct BitMap *BitMap;
    WORD RxOffset, RyOffset;
};

struct ColorMap {
    UBYTE Flags;
    UBYTE Type;
    UWORD Count;
    APTR ColorTable;
    struct ViewPortExtra *cm_vpe;
    APTR LowColorBits;
    UBYTE TransparencyPlane;
    UBYTE SpriteResolution;
    UBYTE SpriteResDefault;
    UBYTE AuxFlags;
    struct ViewPort *cm_vp;
    APTR NormalDisplayInfo;
    APTR CoerceDisplayInfo;
    struct TagItem *cm_batch_items;
    ULONG VPModeID;
    struct PaletteExtra *PalExtra;
    UWORD SpriteBase_Even;
    UWORD SpriteBase_Odd;
    UWORD Bp_0_base;
    UWORD Bp_1_base;
};

/* OpCode selects the valid part of the union: a move uses DESTADDR and DESTDATA, a wait uses
   VWAITPOS and HWAITPOS, and CPRNXTBUF uses NXTLIST. The pointer sits at offset 2; with 4-byte
   alignment the size would be 8 instead of 6. */
struct CopIns {
    WORD OpCode;
    union {
        struct CopList *nxtlist;
        struct {
            union {
                WORD VWaitPos;
                WORD DestAddr;
            } u1;
            union {
                WORD HWaitPos;
                WORD DestData;
            } u2;
        } u4;
    } u3;
};
#define NXTLIST u3.nxtlist
#define VWAITPOS u3.u4.u1.VWaitPos
#define DESTADDR u3.u4.u1.DestAddr
#define HWAITPOS u3.u4.u2.HWaitPos
#define DESTDATA u3.u4.u2.DestData

/* CopIns is the start of the instruction array and CopPtr the place for the next one, with Count
   entries used out of MaxCount. */
struct CopList {
    struct CopList *Next;
    struct CopList *_CopList;
    struct ViewPort *_ViewPort;
    struct CopIns *CopIns;
    struct CopIns *CopPtr;
    UWORD *CopLStart;
    UWORD *CopSStart;
    WORD Count;
    WORD MaxCount;
    WORD DyOffset;
    UWORD SLRepeat;
    UWORD Flags;
};

/* CWait and CMove write an instruction at the current place and CBump steps past it, so each needs
   a CBump after it. The finished list is attached to ViewPort.UCopIns before MakeVPort and MrgCop
   run. */
struct UCopList {
    struct UCopList *Next;
    struct CopList *FirstCopList;
    struct CopList *CopList;
};

struct cprlist {
    struct cprlist *Next;
    UWORD *start;
    WORD MaxCount;
};

struct ViewPort {
    struct ViewPort *Next;
    struct ColorMap *ColorMap;
    struct CopList *DspIns;
    struct CopList *SprIns;
    struct CopList *ClrIns;
    struct UCopList *UCopIns;
    WORD DWidth, DHeight;
    WORD DxOffset, DyOffset;
    UWORD Modes;
    UBYTE SpritePriorities;
    UBYTE ExtendedModes;
    struct RasInfo *RasInfo;
};

/* DyOffset comes before DxOffset here, the reverse of ViewPort, so a positional initializer copied
   from one to the other swaps the axes. */
struct View {
    struct ViewPort *ViewPort;
    struct cprlist *LOFCprList;
    struct cprlist *SHFCprList;
    WORD DyOffset, DxOffset;
    UWORD Modes;
};

/* posctldata starts with two control words, followed by two words per line and two closing words:
   a height of 16 needs 2 + 32 + 2 = 36 words. */
struct SimpleSprite {
    UWORD *posctldata;
    UWORD height;
    UWORD x, y;
    UWORD num;
};

struct RastPort {
    struct Layer *Layer;
    struct BitMap *BitMap;
    UWORD *AreaPtrn;
    struct TmpRas *TmpRas;
    struct AreaInfo *AreaInfo;
    struct GelsInfo *GelsInfo;
    UBYTE Mask;
    BYTE FgPen;
    BYTE BgPen;
    BYTE AOlPen;
    BYTE DrawMode;
    BYTE AreaPtSz;
    BYTE linpatcnt;
    BYTE dummy;
    UWORD Flags;
    UWORD LinePtrn;
    WORD cp_x, cp_y;
    UBYTE minterms[8];
    WORD PenWidth;
    WORD PenHeight;
    struct TextFont *Font;
    UBYTE AlgoStyle;
    UBYTE TxFlags;
    UWORD TxHeight;
    UWORD TxWidth;
    UWORD TxBaseline;
    WORD TxSpacing;
    APTR *RP_User;
    ULONG longreserved[2];
    UWORD wordreserved[7];
    UBYTE reserved[8];
};

_Static_assert(sizeof(struct BitMap) == 40, "BitMap");
_Static_assert(sizeof(struct RasInfo) == 12, "RasInfo");
_Static_assert(sizeof(struct ColorMap) == 52, "ColorMap");
_Static_assert(sizeof(struct CopIns) == 6, "CopIns");
_Static_assert(sizeof(struct CopList) == 38, "CopList");
_Static_assert(sizeof(struct UCopList) == 12, "UCopList");
_Static_assert(sizeof(struct cprlist) == 10, "cprlist");
_Static_assert(sizeof(struct ViewPort) == 40, "ViewPort");
_Static_assert(sizeof(struct View) == 18, "View");
_Static_assert(sizeof(struct SimpleSprite) == 12, "SimpleSprite");
_Static_assert(sizeof(struct RastPort) == 100, "RastPort");
/* Offsets are checked as well as sizes because swapping two fields of equal width would leave the
   size unchanged. */
_Static_assert(__builtin_offsetof(struct ViewPort, RasInfo) == 36, "ViewPort.RasInfo");
_Static_assert(__builtin_offsetof(struct CopList, Count) == 28, "CopList.Count");
_Static_assert(__builtin_offsetof(struct RastPort, LinePtrn) == 34, "RastPort.LinePtrn");
_Static_assert(__builtin_offsetof(struct RastPort, Font) == 52, "RastPort.Font");
_Static_assert(__builtin_offsetof(struct RastPort, wordreserved) == 78, "RastPort.wordreserved");

/* Drawing: rectangles and clip regions, the Layer as a RastPort's clip (the system structures it
 * points to are left opaque), and fonts. */

/* TextFont.tf_Flags */
#define FPF_ROMFONT 0x01
#define FPF_DISKFONT 0x02
#define FPF_PROPORTIONAL 0x20
#define FPF_DESIGNED 0x40

/* BltClear flags */
#define BLTCLEAR_ROWS 2
#define BLTCLEAR_FILL 4

/* Both corners are inside the rectangle: MinX 0 and MaxX 319 cover 320 pixels. */
struct Rectangle {
    WORD MinX, MinY, MaxX, MaxY;
};

/* With a Region whose MinX is 10, a bounds.MinX of 5 means x = 15. */
struct RegionRectangle {
    struct RegionRectangle *Next, *Prev;
    struct Rectangle bounds; /* relative to the Region's MinX, MinY */
};

struct Region {
    struct Rectangle bounds;
    struct RegionRectangle *RegionRectangle;
};

struct Layer {
    struct Layer *front, *back;
    APTR ClipRect;
    struct RastPort *rp;
    struct Rectangle bounds;
    UBYTE reserved[4];
    UWORD priority;
    UWORD Flags;
    struct BitMap *SuperBitMap;
    APTR SuperClipRect;
    APTR Window;
    WORD Scroll_X, Scroll_Y;
    APTR cr, cr2, crnew;
    APTR SuperSaveClipRects;
    APTR _cliprects;
    APTR LayerInfo;
    /* Kept as plain bytes because only its length matters here: it puts ClipRegion at offset 126. */
    UBYTE Lock[46]; /* a SignalSemaphore */
    APTR BackFill;
    ULONG reserved1;
    struct Region *ClipRegion;
    struct Region *saveClipRects;
    WORD Width, Height;
    UBYTE reserved2[18];
    struct Region *DamageList;
};

/* A glyph's index is its character code minus tf_LoChar: with tf_LoChar 32, 'A' (65) is entry 33.
   A tf_CharLoc entry of 0x01080008 then means 8 pixels starting at bit 264 of each row, and
   tf_Modulo is the byte distance between rows. */
struct TextFont {
    UBYTE tf_Message[20]; /* a Message: its Node, reply port and length */
    UWORD tf_YSize;
    UBYTE tf_Style;
    UBYTE tf_Flags;
    UWORD tf_XSize;
    UWORD tf_Baseline;
    UWORD tf_BoldSmear;
    UWORD tf_Accessors;
    UBYTE tf_LoChar;
    UBYTE tf_HiChar;
    APTR tf_CharData;
    UWORD tf_Modulo;
    APTR tf_CharLoc;   /* per glyph: bit offset << 16 | width */
    APTR tf_CharSpace; /* WORDs, proportional fonts */
    APTR tf_CharKern;  /* WORDs */
};

_Static_assert(sizeof(struct Rectangle) == 8, "Rectangle");
_Static_assert(sizeof(struct RegionRectangle) == 16, "RegionRectangle");
_Static_assert(sizeof(struct Region) == 12, "Region");
_Static_assert(sizeof(struct Layer) == 160, "Layer");
_Static_assert(__builtin_offsetof(struct Layer, bounds) == 16, "Layer.bounds");
_Static_assert(__builtin_offsetof(struct Layer, ClipRegion) == 126, "Layer.ClipRegion");
_Static_assert(sizeof(struct TextFont) == 52, "TextFont");
_Static_assert(__builtin_offsetof(struct TextFont, tf_CharData) == 34, "TextFont.tf_CharData");

#endif
