/* lvo_utility.h - utility.library's function offsets (V39), negative from UtilityBase. */
#ifndef AMIGA_LVO_UTILITY_H
#define AMIGA_LVO_UTILITY_H

/* Lists where each utility.library function is entered, as a distance from the library base.
   Vectors are 6 bytes apart and the first four belong to every library, hence the start at -30. */
#define LVO_FindTagItem -30
#define LVO_GetTagData -36
#define LVO_PackBoolTags -42
#define LVO_NextTagItem -48
#define LVO_FilterTagChanges -54
#define LVO_MapTags -60
#define LVO_AllocateTagItems -66
#define LVO_CloneTagItems -72
#define LVO_FreeTagItems -78
#define LVO_RefreshTagItemClones -84
#define LVO_TagInArray -90
#define LVO_FilterTagItems -96
#define LVO_CallHookPkt -102
/* Two vectors, -108 and -114, are skipped here, so offsets can't be derived by counting names. */
#define LVO_Amiga2Date -120
#define LVO_Date2Amiga -126
#define LVO_CheckDate -132
#define LVO_SMult32 -138
#define LVO_UMult32 -144
#define LVO_SDivMod32 -150
#define LVO_UDivMod32 -156
#define LVO_Stricmp -162
#define LVO_Strnicmp -168
#define LVO_ToUpper -174
#define LVO_ToLower -180
#define LVO_ApplyTagChanges -186
#define LVO_SMult64 -198
#define LVO_UMult64 -204
#define LVO_PackStructureTags -210
#define LVO_UnpackStructureTags -216

#endif
