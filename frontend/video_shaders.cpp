// video_shaders.cpp - the GLSL 3.30 core texts of the picture's programs; video.cpp puts the
// "#version" line in front. The CRT shader imitates a curved shadow-mask monitor: the tube's
// curvature, sharp horizontal pixels and dark gaps between scanlines as Gaussian weights, a wide
// soft glow (bloom), a brightness boost that makes up for the mask, and the mask itself. All
// filtering happens in linear light.
#include "video.h"

namespace {

// The corners arrive in clip space already, so the viewport that sdl_video_draw sets is what
// places the picture. Locations 0 and 1 must match the attribute pointers set in sdl_video_init,
// and the name uv must match the input of both fragment shaders, or linking fails.
const char vertex_text[] = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texcoord;
out vec2 uv;

void main() {
    uv = texcoord;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// Source is not set from video.cpp, so it keeps GLSL's default of 0, the texture unit that
// sdl_video_draw makes active. Alpha is forced to 1, so the top byte of the frame's pixels has no
// effect.
const char plain_text[] = R"(
uniform sampler2D Source;
in vec2 uv;
out vec4 colour;

void main() {
    colour = vec4(texture(Source, uv).rgb, 1.0);
}
)";

// Each line's mean is divided by its weights, but the scan weights are left unnormalised, which
// makes the dark gaps: on a line's centre the nearest weight is 1, while halfway between two lines
// each gives exp2(-8 * 0.25) = 0.25, together 0.5. The warp leaves the middle of each edge in
// place but moves corner (1, 1) to (1.031, 1.041), past the texture, where fetch returns black;
// texelFetch ignores the clamp mode, so that bounds test is needed. SourceSize scales the position
// and bounds the fetches, so it must equal the size of the reduced texture.
const char crt_text[] = R"(
uniform sampler2D Source;
uniform vec2 SourceSize; // the texture's size in texels
in vec2 uv;
out vec4 colour;

// Negative exponents of the Gaussians: the larger, the sharper.
const float hardScan = -8.0;
const float hardPix = -3.0;
const float hardBloomPix = -1.5;
const float hardBloomScan = -2.0;
const float bloomAmount = 0.15;
const float warpX = 0.031;
const float warpY = 0.041;
const float maskDark = 0.5;
const float maskLight = 1.5;
const float brightBoost = 1.3;

vec3 linear_from_srgb(vec3 c) {
    return mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, lessThanEqual(c, vec3(0.04045)));
}

vec3 srgb_from_linear(vec3 c) {
    return mix(1.055 * pow(c, vec3(0.41666)) - 0.055, c * 12.92, lessThan(c, vec3(0.0031308)));
}

float gaussian(float p, float s) {
    return exp2(s * p * p);
}

// The texels around the sample, five lines of seven, each fetched once: line -2..2 and column
// -3..3 at index (line + 2) * 7 + column + 3. Outside the picture the tube is black.
vec3 taps[35];

vec3 fetch(ivec2 p) {
    if (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, ivec2(SourceSize)))) return vec3(0.0);
    return linear_from_srgb(brightBoost * texelFetch(Source, p, 0).rgb);
}

// The weighted mean of a line's centre texel and its neighbours up to radius on each side;
// weights are indexed by column + 3.
vec3 mean(int line, int radius, float weights[7]) {
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int x = -radius; x <= radius; x++) {
        sum += taps[line * 7 + x + 3] * weights[x + 3];
        total += weights[x + 3];
    }
    return sum / total;
}

void main() {
    // The tube's curvature: the further from the middle, the more the other axis spreads.
    vec2 t = uv * 2.0 - 1.0;
    t *= vec2(1.0 + t.y * t.y * warpX, 1.0 + t.x * t.x * warpY);
    vec2 pos = (t * 0.5 + 0.5) * SourceSize;

    // From the sample to the nearest texel's centre, in texels.
    vec2 cell = floor(pos);
    vec2 d = cell + 0.5 - pos;
    ivec2 centre = ivec2(cell);
    for (int y = -2; y <= 2; y++)
        for (int x = -3; x <= 3; x++) taps[(y + 2) * 7 + x + 3] = fetch(centre + ivec2(x, y));

    float pixel[7], bloom[7], scan[3], bloom_scan[5];
    for (int x = -3; x <= 3; x++) {
        pixel[x + 3] = gaussian(d.x + float(x), hardPix);
        bloom[x + 3] = gaussian(d.x + float(x), hardBloomPix);
    }
    for (int y = -1; y <= 1; y++) scan[y + 1] = gaussian(d.y + float(y), hardScan);
    for (int y = -2; y <= 2; y++) bloom_scan[y + 2] = gaussian(d.y + float(y), hardBloomScan);

    vec3 picture = mean(1, 1, pixel) * scan[0] + mean(2, 2, pixel) * scan[1] + mean(3, 1, pixel) * scan[2];
    vec3 glow = mean(0, 2, bloom) * bloom_scan[0] + mean(1, 3, bloom) * bloom_scan[1] +
                mean(2, 3, bloom) * bloom_scan[2] + mean(3, 3, bloom) * bloom_scan[3] +
                mean(4, 2, bloom) * bloom_scan[4];
    vec3 c = picture + bloomAmount * glow;

    // The shadow mask: stripes of red, green and blue two pixels wide, shifted by half a triad
    // every second row.
    float phase = fract((gl_FragCoord.x + 3.0 * floor(gl_FragCoord.y * 0.5)) / 6.0);
    vec3 mask = vec3(maskDark);
    if (phase < 1.0 / 3.0)
        mask.r = maskLight;
    else if (phase < 2.0 / 3.0)
        mask.g = maskLight;
    else
        mask.b = maskLight;

    colour = vec4(srgb_from_linear(c * mask), 1.0);
}
)";

} // namespace

// The initialisers go by position and all three fields are const char pointers, so a swapped order
// still compiles; keep the order of SdlVideoShaders. The extern declaration in video.h gives this
// const object external linkage, without which video.cpp could not link to it.
const SdlVideoShaders sdl_video_shaders = {vertex_text, plain_text, crt_text};
