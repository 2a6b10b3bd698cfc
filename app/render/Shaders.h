// The renderer's GLSL sources: the lit, patterned surfaces and the sky.
#pragma once

namespace Tillwick::App::Shaders {

inline const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in float aSurface;
layout(location = 5) in mat4 iModel;
layout(location = 9) in vec4 iTint;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
out vec2 vUv;
flat out int vSurface;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // Parts are boxes scaled along their own axes or meshes scaled evenly: the model's
    // own 3x3 keeps their normals' directions.
    vNormal = mat3(iModel) * aNormal;
    vColor = pow(aColor * iTint.rgb, vec3(2.2));
    vUv = aUv;
    vSurface = int(aSurface + iTint.a + 0.5);
    gl_Position = uViewProj * world;
}
)";

inline const char* kSurfaceFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
in vec2 vUv;
flat in int vSurface;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform float uAmbient;
uniform float uEvening;
uniform int uInterior;
uniform vec3 uInteriorMin;
uniform vec3 uInteriorMax;
uniform vec2 uLampOrigin;
uniform float uLampSpacing;
uniform float uCeiling;
uniform vec3 uLampColor;
out vec4 fragColor;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
// A dark line where `p` crosses a whole multiple of the cell size.
float grout(vec2 p, float width) {
    vec2 d = abs(fract(p) - 0.5);
    vec2 fw = fwidth(p);
    vec2 w = fw + width;
    vec2 l = smoothstep(0.5 - w, 0.5 - w * 0.4, d);
    // Lines thinner than a pixel fade out instead of shimmering.
    vec2 fade = 1.0 - smoothstep(0.08, 0.35, fw);
    return max(l.x * fade.x, l.y * fade.y);
}
vec3 aces(vec3 x) { return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
vec3 sky(vec3 dir) { return mix(uSkyHorizon, uSkyZenith, pow(clamp(dir.y, 0.0, 1.0), 0.6)); }

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = vColor;
    vec3 emissive = vec3(0.0);
    float gloss = 0.08, shininess = 24.0, alpha = 1.0;
    vec3 an = abs(n);
    // World-planar coordinates for surfaces drawn on scaled boxes: metres on the face.
    vec2 pp = an.y > 0.5 ? vWorld.xz : (an.x > 0.5 ? vWorld.zy : vWorld.xy);
    vec3 V = normalize(uEye - vWorld);

    if (vSurface == 1) {  // floor tiles, 60 cm, each its own shade
        vec2 t = pp / 0.6;
        float h = hash(floor(t));
        albedo *= 0.9 + 0.14 * h + 0.04 * noise(pp * 6.0);
        albedo = mix(albedo, albedo * 0.55, grout(t + 0.5, 0.015));
        gloss = 0.55; shininess = 70.0;
    } else if (vSurface == 2) {  // painted wall with a skirting board
        albedo *= 0.96 + 0.05 * noise(pp * 9.0);
        if (vWorld.y < 0.12) albedo = vec3(0.09, 0.09, 0.1);
        else if (vWorld.y > 1.05 && vWorld.y < 1.2) albedo *= vec3(0.55, 0.72, 0.62);
    } else if (vSurface == 3) {  // ceiling tiles
        albedo = mix(albedo, albedo * 0.8, grout(pp / 0.6 + 0.5, 0.008));
    } else if (vSurface == 4) {  // asphalt
        albedo *= 0.75 + 0.3 * noise(pp * 14.0) + 0.15 * noise(pp * 1.3);
        gloss = 0.15;
    } else if (vSurface == 5) {  // paving slabs, rows offset by half a slab
        vec2 t = pp / vec2(0.5, 0.5);
        t.x += 0.5 * mod(floor(t.y), 2.0);
        albedo *= 0.88 + 0.14 * hash(floor(t)) + 0.06 * noise(pp * 10.0);
        albedo = mix(albedo, albedo * 0.6, grout(t + 0.5, 0.02));
    } else if (vSurface == 6) {  // bricks in running bond
        vec2 t = pp / vec2(0.25, 0.075);
        t.x += 0.5 * mod(floor(t.y), 2.0);
        albedo *= 0.8 + 0.3 * hash(floor(t));
        albedo = mix(albedo, vec3(0.5, 0.46, 0.42), 0.7 * grout(t + 0.5, 0.06));
    } else if (vSurface == 7) {  // glass: the sky in it, more at a grazing angle
        float fresnel = 0.25 + 0.75 * pow(1.0 - max(dot(n, V), 0.0), 3.0);
        albedo *= 0.5;
        emissive = sky(reflect(-V, n)) * fresnel * 0.9;
        gloss = 1.0; shininess = 200.0;
    } else if (vSurface == 8) {  // lamp panels
        emissive = albedo * 2.5;
        albedo *= 0.2;
    } else if (vSurface == 9) {  // product label: a band with lines of print
        float band = step(0.25, fract(vUv.y * 1.7)) * step(fract(vUv.y * 1.7), 0.75);
        float print = step(0.55, noise(vec2(vUv.x * 60.0, floor(vUv.y * 24.0) * 7.0)));
        albedo = mix(albedo, vec3(0.92, 0.9, 0.85), band * 0.85);
        albedo = mix(albedo, albedo * 0.35, band * print * step(0.5, fract(vUv.y * 24.0)));
    } else if (vSurface == 10) {  // a far building's face: floors of windows
        vec2 cell = pp / vec2(2.2, 3.0);
        vec2 f = fract(cell);
        float window = step(0.22, f.x) * step(f.x, 0.78) * step(0.3, f.y) * step(f.y, 0.82);
        albedo *= 0.9 + 0.15 * noise(pp * 3.0);
        float lit = step(0.45, hash(floor(cell) + 3.1)) * uEvening;
        vec3 glass = mix(vec3(0.12, 0.15, 0.2), sky(reflect(-V, n)) * 0.6, 0.5);
        albedo = mix(albedo, glass, window);
        emissive = window * lit * vec3(1.0, 0.8, 0.5) * 1.2;
        if (vWorld.y < 0.4) albedo *= 0.6;
    } else if (vSurface == 11) {  // brushed metal
        albedo *= 0.92 + 0.08 * noise(vec2(pp.x * 2.0, pp.y * 120.0));
        gloss = 0.6; shininess = 50.0;
    } else if (vSurface == 12) {  // wood grain
        float grain = sin((pp.x + 0.6 * noise(pp * vec2(1.5, 12.0))) * 45.0);
        albedo *= 0.86 + 0.1 * grain;
        gloss = 0.25;
    } else if (vSurface == 13) {  // cardboard fibres
        albedo *= 0.93 + 0.08 * noise(vUv * vec2(40.0, 6.0));
    } else if (vSurface == 14) {  // roller shutter slats
        float slat = fract(vWorld.y / 0.11);
        albedo *= 0.78 + 0.22 * smoothstep(0.0, 0.3, slat) * (1.0 - smoothstep(0.8, 1.0, slat));
        gloss = 0.45; shininess = 40.0;
    } else if (vSurface == 15) {  // skin
        gloss = 0.12; shininess = 12.0;
    } else if (vSurface == 16) {  // cloth weave
        albedo *= 0.93 + 0.07 * noise(vUv * 70.0);
        gloss = 0.03;
    } else if (vSurface == 17) {  // blob shadow: a soft dark disc
        float r = length(vUv - 0.5) * 2.0;
        float a = clamp(1.0 - r * r, 0.0, 1.0);
        fragColor = vec4(0.0, 0.0, 0.0, a * a * 0.5);
        return;
    }

    bool inside = uInterior != 0 && all(greaterThan(vWorld, uInteriorMin)) && all(lessThan(vWorld, uInteriorMax));
    vec3 diffuse;
    vec3 specular = vec3(0.0);
    if (inside) {
        // Corners gather shadow: the floor along the outer walls, everything near the
        // floor and just under the ceiling.
        vec3 e = min(vWorld - uInteriorMin, uInteriorMax - vWorld);
        float ao = 1.0;
        if (n.y > 0.5) ao *= mix(0.5, 1.0, smoothstep(0.0, 0.9, min(e.x, e.z)));
        else if (an.y < 0.5) ao *= mix(0.62, 1.0, smoothstep(0.0, 0.55, vWorld.y)) * mix(0.72, 1.0, smoothstep(0.0, 0.45, uCeiling - vWorld.y));
        albedo *= ao;
        // The four nearest ceiling lamps, and the light the room throws back.
        vec2 k = floor((vWorld.xz - uLampOrigin) / uLampSpacing);
        diffuse = uLampColor * (0.26 + 0.12 * (n.y * 0.5 + 0.5));
        for (int i = 0; i < 4; ++i) {
            vec2 c = uLampOrigin + (k + vec2(i & 1, i >> 1) + 0.5) * uLampSpacing;
            vec3 L = vec3(c.x, uCeiling - 0.02, c.y) - vWorld;
            float d2 = dot(L, L);
            L *= inversesqrt(d2);
            float falloff = 5.5 / (d2 + 6.0);
            diffuse += uLampColor * max(dot(n, L), 0.0) * falloff;
            vec3 H = normalize(L + V);
            specular += uLampColor * pow(max(dot(n, H), 0.0), shininess) * gloss * falloff;
        }
    } else {
        vec3 hemi = mix(uGround, mix(uSkyHorizon, uSkyZenith, 0.5), n.y * 0.5 + 0.5);
        float ndl = max(dot(n, -uSunDir), 0.0);
        diffuse = hemi * uAmbient + uSunColor * ndl;
        vec3 H = normalize(-uSunDir + V);
        specular = uSunColor * pow(max(dot(n, H), 0.0), shininess) * gloss * step(0.0, ndl);
    }
    vec3 color = albedo * diffuse + specular + emissive;
    // Haze towards the horizon for what is far away.
    float dist = length(vWorld - uEye);
    float fog = 1.0 - exp(-max(dist - 30.0, 0.0) * 0.006);
    color = mix(color, uSkyHorizon, fog);
    fragColor = vec4(pow(aces(color * 0.9), vec3(1.0 / 2.2)), alpha);
}
)";

inline const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle over the whole screen.
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
out vec4 fragColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
vec3 aces(vec3 x) { return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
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
    fragColor = vec4(pow(aces(color * 0.9), vec3(1.0 / 2.2)), 1.0);
}
)";

}  // namespace Tillwick::App::Shaders
