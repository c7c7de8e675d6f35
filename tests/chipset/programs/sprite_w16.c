/* sprite_w16.c - the sprite picture (sprite_picture.h) with 16-pixel sprites: control pairs and
 * rows of 4 bytes each. */
#include "sprite_picture.h"

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    sprite_picture(1);
    return 0;
}
