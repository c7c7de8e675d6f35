/* types.h - the AmigaOS scalar types used by the kit's headers, BCPL pointer conversion, and the
 * system structures the call stubs pass around (left incomplete: programs that read their fields
 * define them from the structure layouts they need). */
#ifndef AMIGA_TYPES_H
#define AMIGA_TYPES_H

typedef unsigned long ULONG;
typedef long LONG;
typedef unsigned short UWORD;
typedef short WORD;
typedef unsigned char UBYTE;
typedef signed char BYTE;
typedef void *APTR;
typedef char *STRPTR;
typedef const char *CONST_STRPTR;
typedef unsigned char *PLANEPTR;
typedef long BPTR; /* a BCPL pointer: an address divided by four */
typedef long BOOL;

#define TRUE 1
#define FALSE 0
#define BADDR(bptr) ((APTR)((ULONG)(bptr) << 2))
#define MKBADDR(address) ((BPTR)((ULONG)(address) >> 2))

struct AnchorPath;
struct BitMap;
struct ColorMap;
struct DateStamp;
struct Device;
struct EasyStruct;
struct ExecBase;
struct FileInfoBlock;
struct InfoData;
struct Interrupt;
struct IORequest;
struct Library;
struct List;
struct MemList;
struct Message;
struct MsgPort;
struct NewScreen;
struct NewWindow;
struct Node;
struct RastPort;
struct RDArgs;
struct Rectangle;
struct Region;
struct Remember;
struct Resident;
struct Screen;
struct SignalSemaphore;
struct SimpleSprite;
struct TagItem;
struct Task;
struct TextFont;
struct timeval;
struct EClockVal;
struct UCopList;
struct View;
struct ViewPort;
struct Window;

#endif
