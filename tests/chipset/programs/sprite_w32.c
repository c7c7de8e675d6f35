/* sprite_w32.c - the sprite picture (sprite_picture.h) with 32-pixel sprites: control pairs and
 * rows of 8 bytes each. */
#include "sprite_picture.h"

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    sprite_picture(2);
    return 0;
}
