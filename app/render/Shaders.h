// The renderer's GLSL sources: the lit, patterned surfaces and the sky.
#pragma once

namespace Tillwick::App::Shaders {

// Holds the GLSL text of three kinds of drawing, surfaces, world text and sky, with the table of
// numbers that tunes the surfaces. A surface program is assembled from pieces: kVersion, the
// defines, then the vertex text, or kFragmentCommon and the fragment text. The sky's fragment text
// also calls hash and aces, so it needs kVersion and kFragmentCommon before it. The two text
// shaders and the sky's vertex shader carry their own version line and are compiled as they stand,
// since GLSL accepts nothing but blanks and comments before that line.
inline const char* kVersion = "#version 330 core\n";

// Colours arrive linear (vertex colours at upload, tints per instance), so no pow here.
// Put after the version and the program's defines.
inline const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 5) in mat4 iModel;
layout(location = 9) in vec4 iTint;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
#ifdef UV
out vec2 vUv;
#endif
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // Parts are boxes scaled along their own axes or meshes scaled evenly: the model's
    // own 3x3 keeps their normals' directions. Made unit here, where it is exact for a flat
    // face; the pixels only take up what a curved face loses between its corners.
    vNormal = normalize(mat3(iModel) * aNormal);
    vColor = aColor * iTint.rgb;
#ifdef UV
    vUv = aUv;
#endif
    gl_Position = uViewProj * world;
}
)";

// Put after the version and the program's defines, before each fragment shader's own
// text: a hash and the tone curve.
inline const char* kFragmentCommon = R"(
// Without sin: its range reduction is slow in software.
float hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
// A software pixel's divisions and square roots are among its dearest operations: the
// three channels' quotients share one division here.
vec3 aces(vec3 x) {
    vec3 a = x * (2.51 * x + 0.03), b = x * (2.43 * x + 0.59) + 0.14;
    return clamp(a * vec3(b.y * b.z, b.x * b.z, b.x * b.y) * (1.0 / (b.x * b.y * b.z)), 0.0, 1.0);
}
// smoothstep from its lower edge and the reciprocal of its width: no division.
float ramp(float e0, float invWidth, float x) {
    float t = clamp((x - e0) * invWidth, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
vec2 ramp(vec2 e0, vec2 invWidth, vec2 x) {
    vec2 t = clamp((x - e0) * invWidth, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
)";

// One program per surface family and lighting: software renderers run every branch of a
// shader, so what a surface does not use is left out when the program is compiled
// (CELLS, GROUT, GRAIN, SKIRTING, WINDOWS, GLOW, REFLECT, SPECULAR, UV; LIGHTING 0
// outdoors, 1 indoors, 2 either by position), and the surface's row of kSurfaceTable comes
// as uniforms. Divisions are spared: reciprocals come from the uniforms, and a pixel's
// lengths share one division.
inline const char* kSurfaceFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
#ifdef UV
in vec2 vUv;
#endif
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform float uAmbient;
uniform float uEvening;
uniform vec3 uInteriorMin;
uniform vec3 uInteriorMax;
uniform vec2 uLampOrigin;
uniform vec2 uLampStep;  // the spacing of the lamps and its reciprocal
uniform float uCeiling;
uniform vec3 uLampColor;
// The surface's row (see kSurfaceTable): A the reciprocal of the cell size xy (so it is
// uploaded), row offset, tile variation; B grout width, grout darkness, noise amount,
// windows; C noise scale xy, uv instead of world, skirting; D gloss, shininess, glow, sky
// reflection.
uniform vec4 uA;
uniform vec4 uB;
uniform vec4 uC;
uniform vec4 uD;
out vec4 fragColor;

// Grain: one random value per small cell (smooth noise costs four).
float grain(vec2 p) { return hash(floor(p)); }

void main() {
#ifdef BLOB
    float r = length(vUv - 0.5) * 2.0;
    float a = clamp(1.0 - r * r, 0.0, 1.0);
    fragColor = vec4(0.0, 0.0, 0.0, a * a * 0.5);
#else
    // One step of Newton's towards unit length: exact on flat faces (the normal is made unit
    // per corner), and a curved face's middle is not left a few per cent short.
    vec3 n = vNormal * (1.5 - 0.5 * dot(vNormal, vNormal));
    vec3 toEye = uEye - vWorld;
    float eyeDistance = sqrt(dot(toEye, toEye));
#if LIGHTING == 0
    vec3 V = toEye * (1.0 / eyeDistance);
    vec3 L = -uSunDir;
    vec3 lightColor = uSunColor;
#else
    // The ceiling lamp of this cell of the grid. The eye's and the lamp's directions and the
    // lamp's fall-off, 9 / (d2 + 5), come from one division.
    vec2 lamp = uLampOrigin + (floor((vWorld.xz - uLampOrigin) * uLampStep.y) + 0.5) * uLampStep.x;
    vec3 toLamp = vec3(lamp.x, uCeiling - 0.02, lamp.y) - vWorld;
    float d2 = dot(toLamp, toLamp);
    float lampDistance = sqrt(d2), fall = d2 + 5.0;
    float shared = 1.0 / (lampDistance * eyeDistance * fall);
    vec3 V = toEye * (shared * lampDistance * fall);
    vec3 lampL = toLamp * (shared * eyeDistance * fall);
    vec3 lampColor = uLampColor * (9.0 * shared * lampDistance * eyeDistance);
#if LIGHTING == 1
    vec3 L = lampL;
    vec3 lightColor = lampColor;
#else
    float inside = float(all(greaterThan(vWorld, uInteriorMin)) && all(lessThan(vWorld, uInteriorMax)));
    vec3 L = mix(-uSunDir, lampL, inside);
    vec3 lightColor = mix(uSunColor, lampColor, inside);
#endif
#endif
    vec3 albedo = vColor;
#if defined(CELLS) || defined(GRAIN) || defined(WINDOWS)
#ifdef UV
    vec2 pp = vUv;
#else
    // World-planar coordinates for surfaces drawn on scaled boxes: metres on the face.
    vec3 an = abs(n);
    vec2 pp = an.y > 0.5 ? vWorld.xz : (an.x > 0.5 ? vWorld.zy : vWorld.xy);
#endif
#endif
#ifdef CELLS
    // Tiles, slabs, bricks and slats: cells in rows, each its own shade, grout between.
    vec2 t = pp * uA.xy;
    t.x += uA.z * 2.0 * fract(floor(t.y) * 0.5);
    albedo *= 1.0 + uA.w * (hash(floor(t)) - 0.5);
#ifdef GROUT
    // smoothstep(0.6 fw + 0.4 w, fw + w, d) on both axes: the two widths' reciprocals from
    // one division.
    vec2 d = abs(fract(t + 0.5) - 0.5);
    vec2 fw = fwidth(t);
    vec2 width = fw * 0.4 + uB.x * 0.6;
    vec2 line = (1.0 - ramp(fw * 0.6 + uB.x * 0.4, width.yx * (1.0 / (width.x * width.y)), d)) *
                (1.0 - ramp(vec2(0.08), vec2(1.0 / 0.27), fw));
    albedo *= 1.0 - (1.0 - uB.y) * max(line.x, line.y);
#endif
#endif
#ifdef GRAIN
    albedo *= 1.0 + uB.z * (grain(pp * uC.xy) - 0.5);
#endif
#ifdef SKIRTING
    // Painted walls end in a dark skirting board.
    albedo = mix(albedo, vec3(0.09, 0.09, 0.1), step(vWorld.y, 0.12));
#endif
    vec3 emissive = vec3(0.0);
#ifdef WINDOWS
    // A far building's face: floors of windows, some lit in the evening.
    vec2 cell = pp * vec2(1.0 / 2.2, 1.0 / 3.0);
    vec2 f = fract(cell);
    float window = step(0.22, f.x) * step(f.x, 0.78) * step(0.3, f.y) * step(f.y, 0.82);
    float lit = step(0.45, hash(floor(cell) + 3.1)) * uEvening;
    albedo = mix(albedo, vec3(0.1, 0.12, 0.16), window);
    emissive += window * lit * vec3(1.0, 0.8, 0.5);
#else
    const float window = 0.0;
#endif
#ifdef GLOW
    emissive += albedo * uD.z;
#endif
#if defined(REFLECT) || defined(WINDOWS)
    vec3 skyInView = mix(uSkyHorizon, uSkyZenith, clamp(reflect(-V, n).y, 0.0, 1.0));
    float grazing = 1.0 - max(dot(n, V), 0.0);
    float fresnel = 0.25 + 0.75 * grazing * grazing * grazing;
    emissive += skyInView * (uD.w * fresnel + window * 0.35);
#endif
#ifdef GLOW
    albedo *= 1.0 - min(uD.z, 0.8);
#endif

#if LIGHTING == 0
    // Outdoors: the sun and the sky.
    vec3 ambient = mix(uGround, mix(uSkyHorizon, uSkyZenith, 0.5), n.y * 0.5 + 0.5) * uAmbient;
#else
    // Indoors: light thrown back from the room, and corners that gather shadow.
    vec3 e = min(vWorld - uInteriorMin, uInteriorMax - vWorld);
    float ao = abs(n.y) > 0.5 ? mix(0.5, 1.0, ramp(0.0, 1.0 / 0.9, min(e.x, e.z)))
                              : mix(0.62, 1.0, ramp(0.0, 1.0 / 0.55, vWorld.y)) * mix(0.72, 1.0, ramp(0.0, 1.0 / 0.45, uCeiling - vWorld.y));
#if LIGHTING == 1
    albedo *= ao;
    vec3 ambient = uLampColor * (0.3 + 0.12 * (n.y * 0.5 + 0.5));
#else
    albedo *= mix(1.0, ao, inside);
    vec3 ambient = mix(mix(uGround, mix(uSkyHorizon, uSkyZenith, 0.5), n.y * 0.5 + 0.5) * uAmbient,
                       uLampColor * (0.3 + 0.12 * (n.y * 0.5 + 0.5)), inside);
#endif
#endif
    float ndl = max(dot(n, L), 0.0);
    vec3 color = albedo * (ambient + lightColor * ndl) + emissive;
#ifdef SPECULAR
    // Blinn's half vector h / |h| and Schlick's stand-in for pow(nh, shininess),
    // nh / (s - s nh + nh), in one division: n.h / (s |h| + (1 - s) n.h).
    vec3 h = L + V;
    float ndh = max(dot(n, h), 0.0);
    float highlight = ndh / max(uD.y * sqrt(dot(h, h)) + (1.0 - uD.y) * ndh, 1e-6);
    color += lightColor * (highlight * uD.x * step(0.0001, ndl));
#endif
#if LIGHTING != 1
    // Haze towards the horizon for what is far away (nothing indoors is far enough).
    float fog = 1.0 - exp(-max(eyeDistance - 30.0, 0.0) * 0.006);
    color = mix(color, uSkyHorizon, fog);
#endif
    fragColor = vec4(sqrt(aces(color * 0.9)), 1.0);  // gamma 2: close enough, and cheap
#endif
}
)";

// The rows of the pattern table by surface (see kSurfaceFragment); the program a surface
// is drawn with follows from which of its entries are in use.
struct SurfaceRow {
    // Each array feeds the uniform of its letter, uA to uD. Only a[0] and a[1], the cell size, are
    // turned into reciprocals on the way, so neither may be zero. Brick's 0.25 by 0.075 becomes 4
    // and 13.3 cells per metre. Its row offset of 0.5 works out as 0.5 * 2 * fract(row * 0.5):
    // nothing on even rows, half a brick on odd ones. Its variation of 0.3 scales each brick's
    // colour by 0.85 to 1.15. The grout width b[0] counts in cells, not metres.
    float a[4], b[4], c[4], d[4];
};
// The Surface value is the index, so the rows must keep that enum's order, with Blob last. An
// entry's neutral value switches its effect off: 0 for most of them, 1 for the grout darkness,
// which multiplies the colour. SurfaceProgramKey reads the same numbers, so raising one from zero
// can move a surface to another program, not just alter its look. Emissive's glow of 2.5 adds two
// and a half times the colour as emitted light, while the part left to be lit drops to 1 -
// min(2.5, 0.8) = 0.2.
inline const SurfaceRow kSurfaceTable[18] = {
    /* Plain        */ {{1, 1, 0, 0}, {0, 1, 0.03f, 0}, {3, 3, 0, 0}, {0.08f, 24, 0, 0}},
    /* FloorTiles   */ {{0.6f, 0.6f, 0, 0.14f}, {0.015f, 0.55f, 0.04f, 0}, {6, 6, 0, 0}, {0.55f, 70, 0, 0}},
    /* WallPaint    */ {{1, 1, 0, 0}, {0, 1, 0.05f, 0}, {9, 9, 0, 1}, {0.05f, 16, 0, 0}},
    /* CeilingTiles */ {{0.6f, 0.6f, 0, 0.03f}, {0.008f, 0.8f, 0.02f, 0}, {4, 4, 0, 0}, {0.02f, 8, 0, 0}},
    /* Asphalt      */ {{1, 1, 0, 0}, {0, 1, 0.35f, 0}, {14, 14, 0, 0}, {0.15f, 20, 0, 0}},
    /* Pavement     */ {{0.5f, 0.5f, 0.5f, 0.14f}, {0.02f, 0.6f, 0.06f, 0}, {10, 10, 0, 0}, {0.05f, 16, 0, 0}},
    /* Brick        */ {{0.25f, 0.075f, 0.5f, 0.3f}, {0.06f, 0.72f, 0.08f, 0}, {8, 8, 0, 0}, {0.04f, 12, 0, 0}},
    /* Glass        */ {{1, 1, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {1, 200, 0, 0.9f}},
    /* Emissive     */ {{1, 1, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {0, 8, 2.5f, 0}},
    /* Label        */ {{0.012f, 0.016f, 0.5f, 0.55f}, {0, 1, 0, 0}, {1, 1, 1, 0}, {0.2f, 30, 0, 0}},
    /* Windows      */ {{1, 1, 0, 0}, {0, 1, 0.15f, 1}, {3, 3, 0, 0}, {0.1f, 40, 0, 0}},
    /* Metal        */ {{1, 1, 0, 0}, {0, 1, 0.08f, 0}, {2, 120, 0, 0}, {0.6f, 50, 0, 0}},
    /* Wood         */ {{1, 1, 0, 0}, {0, 1, 0.3f, 0}, {1.5f, 40, 0, 0}, {0.25f, 20, 0, 0}},
    /* Cardboard    */ {{1, 1, 0, 0}, {0, 1, 0.08f, 0}, {40, 6, 1, 0}, {0.04f, 8, 0, 0}},
    /* Shutter      */ {{100, 0.11f, 0, 0}, {0.25f, 0.78f, 0.03f, 0}, {2, 2, 0, 0}, {0.45f, 40, 0, 0}},
    /* Skin         */ {{1, 1, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {0.25f, 30, 0, 0}},
    /* Cloth        */ {{1, 1, 0, 0}, {0, 1, 0.07f, 0}, {70, 70, 1, 0}, {0.03f, 8, 0, 0}},
    /* Blob         */ {{1, 1, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {0, 8, 0, 0}},
};

// There is no model matrix: LayOutWorldText has already put each corner through its item's
// placement, so positions arrive in world space and only the view and projection remain. The three
// locations follow the order in which TextVertex is filled, x y z, then u v, then r g b a. A
// change to that order has to be made in both places, because a mismatch still compiles and merely
// draws nonsense. Colour is carried per vertex, which lets texts of different colours share one
// draw.
inline const char* kTextVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Only the atlas's alpha is read, as the glyph's coverage; the letter's colour comes wholly from
// the vertex. Half coverage under a colour of alpha 0.5 gives 0.25. The colour is not multiplied
// by alpha here, so blending has to weigh it by source alpha, and with blending off each glyph
// would show as a filled rectangle. Unlike the surfaces and the sky, the result skips the tone
// curve and the square root, so text colours are taken as ready for display.
inline const char* kTextFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).a); }
)";

// Needs no vertex buffer: the corners come from gl_VertexID, so the draw must be three vertices
// starting at 0. Ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), a triangle whose overhang is
// clipped away and which leaves no diagonal seam across the screen. With z and w both 1 it lies on
// the far plane, at depth 1. Drawn after the scene it fills just the untouched pixels, but the
// depth test must then accept equality with a buffer cleared to 1.
inline const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle over the whole screen.
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray is the difference between the pixel's far and near points, so the camera's position
// cancels out and the sky never comes closer. Clouds lie on a flat layer reached by dir.xz /
// dir.y; the test at 0.02 keeps that quotient bounded and the smoothstep fades them in above it.
// Their noise weights, 0.6, 0.3 and 0.1, sum to 1, so the thresholds hold. uSunDir points the way
// the light travels, hence the minus. The last line must match the surface shader's, whose haze
// ends in uSkyHorizon and would otherwise show an edge against the sky.
inline const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
out vec4 fragColor;
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    vec3 color = mix(uSkyHorizon, uSkyZenith, pow(clamp(dir.y, 0.0, 1.0), 0.6));
    if (dir.y > 0.02) {
        vec2 p = dir.xz / dir.y * 2.0;
        float c = noise(p) * 0.6 + noise(p * 2.3) * 0.3 + noise(p * 5.1) * 0.1;
        c = smoothstep(0.55, 0.8, c) * smoothstep(0.02, 0.2, dir.y);
        color = mix(color, mix(vec3(1.0), uSunColor, 0.4) * (0.75 + 0.25 * dir.y), c * 0.7);
    } else {
        color = mix(uSkyHorizon, uGround, smoothstep(0.0, -0.2, dir.y));
    }
    float sun = max(dot(dir, -uSunDir), 0.0);
    color += uSunColor * (pow(sun, 900.0) * 6.0 + pow(sun, 12.0) * 0.25);
    fragColor = vec4(sqrt(aces(color * 0.9)), 1.0);  // gamma 2: close enough, and cheap
}
)";

}  // namespace Tillwick::App::Shaders
