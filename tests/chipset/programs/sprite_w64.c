/* sprite_w64.c - the sprite picture (sprite_picture.h) with 64-pixel sprites: control pairs and
 * rows of 16 bytes each. */
#include "sprite_picture.h"

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    sprite_picture(4);
    return 0;
}
