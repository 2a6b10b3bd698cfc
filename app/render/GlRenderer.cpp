// The instanced mesh renderer.
#include "app/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>
#include <glm/gtc/type_ptr.hpp>

#include "app/render/Frustum.h"
#include "app/render/Shaders.h"
#include "app/render/SurfacePrograms.h"

namespace Tillwick::App {

using Engine::Vector3;

namespace {

// Twenty floats are five vec4 attributes, bound to slots 5 to 9. Sync enables those slots and
// DrawInstances points them, so a change here must be matched in both loops.
constexpr int kInstanceFloats = 20;  // model 16, linear tint 3, unused 1

// The pieces are joined by GL in the order given, so a version directive has to be in the first
// one. Null lengths mean that each piece must end in a zero byte. A failure is logged and returns
// 0, which Link takes as "no shader".
unsigned Compile(GLenum kind, std::initializer_list<const char*> sources) {
    GLuint shader = glCreateShader(kind);
    std::vector<const char*> parts(sources);
    glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "quillfen: shader: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Both stages are compiled before either result is looked at, so one run logs the errors of both.
// The result is 0 on any failure; otherwise the caller owns the program and must delete it.
unsigned Link(std::initializer_list<const char*> vertex, std::initializer_list<const char*> fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048];
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            std::fprintf(stderr, "quillfen: shader program did not link: %s\n", log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A shader still attached to a program is just marked for deletion here and goes when the
    // program does, so this is right after a successful link as well as a failed one.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

// Writes to whichever program is in use, so glUseProgram must come first. A location of -1 is
// ignored by GL.
void Uniform(int at, const Vector3& v) { glUniform3fv(at, 1, glm::value_ptr(v)); }
void Uniform(unsigned program, const char* name, const Vector3& v) { Uniform(glGetUniformLocation(program, name), v); }

// The first three columns are the model's axes after scaling, so their lengths are the scales.
// Taking the largest keeps a bounding sphere big enough: scales of 1, 2 and 0.5 give 2.
float MaxScale(const Engine::Matrix4& m) {
    return std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
}

// These values go into SurfaceProgramKey, and the constructor's inner loop counts through them as
// 0 to 2, so they must stay consecutive from zero.
constexpr int kOutdoors = 0, kIndoors = 1, kEither = 2;
constexpr int kSurfaces = 18;
using ProgramBits::kBlob;
constexpr long long kTrianglesPerFlush = 4000;

int ClampSurface(int s) { return std::clamp(s, 0, kSurfaces - 1); }

// Indoors, outdoors or across the line, for a box in a model's space placed by `m`
// against the building's inside (a face on its edge counts as inside).
int LightingOf(const InteriorLighting& in, const Engine::Matrix4& m, const Vector3& min, const Vector3& max) {
    if (!in.present) return kOutdoors;
    Vector3 centre = Vector3(m * Engine::Vector4((min + max) * 0.5f, 1)), half = (max - min) * 0.5f;
    // Half the size of the world-aligned box around the turned one: each axis adds its absolute
    // share. A box with half sizes of 1 turned 45 degrees about y reaches about 1.41 along x and
    // z.
    Vector3 extent = glm::abs(Vector3(m[0])) * half.x + glm::abs(Vector3(m[1])) * half.y + glm::abs(Vector3(m[2])) * half.z;
    Vector3 lo = centre - extent, hi = centre + extent;
    // One axis wholly past the building is enough to be outdoors. The comparisons are strict, so a
    // box that just touches a wall's plane goes on to the next test.
    if (glm::any(glm::lessThan(hi, in.min)) || glm::any(glm::greaterThan(lo, in.max))) return kOutdoors;
    // Absorbs rounding for things flush with a wall. With an inside from 0 to 10 on x, a box from
    // -0.0005 to 1 is indoors, while one from -0.5 to 1 is across the line.
    const Vector3 slack(0.001f);
    if (glm::all(glm::greaterThanEqual(lo, in.min - slack)) && glm::all(glm::lessThanEqual(hi, in.max + slack))) return kIndoors;
    return kEither;
}

// Near things first, whatever their mesh, so what they hide behind them is turned away by
// the depth test before its pixels are shaded: each mesh is drawn once per band of distance.
int BandOf(float squaredDistance) {
    if (squaredDistance < 4.0f * 4.0f) return 0;
    return squaredDistance < 10.0f * 10.0f ? 1 : 2;
}

// Ceilings first (they hide nothing and are hidden by little), floors and walls last, where
// most of their pixels are already covered.
int OrderOf(int surface) {
    auto s = static_cast<Surface>(surface);
    if (s == Surface::CeilingTiles) return 0;
    if (s == Surface::FloorTiles || s == Surface::WallPaint) return 2;
    return 1;
}

}  // namespace

// Needs a current GL context. If a sky or surface program fails, _ok is not set and Draw stops
// after clearing. The text program is not part of that test: without it DrawText returns early and
// the rest is still drawn.
GlRenderer::GlRenderer() {
    _skyProgram = Link({Shaders::kSkyVertex}, {Shaders::kVersion, Shaders::kFragmentCommon, Shaders::kSkyFragment});
    // Every surface's programs compile, or none is drawn: a driver that refuses one is
    // found at the start, not the first time a shop window comes into view.
    bool compiled = _skyProgram != 0;
    // Asking for a program builds and caches it, so these loops also warm the cache for all 18
    // surfaces under the three lightings, and frames do not stall on compiling them.
    for (int s = 0; s < kSurfaces && compiled; ++s)
        for (int l = 0; l < 3 && compiled; ++l) compiled = Program(SurfaceProgramKey(s, l)).id != 0;
    if (!compiled) return;
    _ok = true;
    glGenBuffers(1, &_instanceVbo);
    // The sky's vertex array has no attributes enabled; it exists because a core profile context
    // refuses to draw without one bound.
    glGenVertexArrays(1, &_skyVao);
    _textProgram = Link({Shaders::kTextVertex}, {Shaders::kTextFragment});
    glGenVertexArrays(1, &_textVao);
    glGenBuffers(1, &_textVbo);
    glBindVertexArray(_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    // TextVertex must start with 3, 2 and 4 floats in that order, at byte offsets 0, 12 and 20.
    // The pointers remember the buffer bound now, so DrawText can refill _textVbo without setting
    // them again.
    const GLsizei stride = sizeof(TextVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
}

// The GL context that made these objects must still be current.
GlRenderer::~GlRenderer() {
    for (GpuMesh& g : _gpu) {
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.ibo) glDeleteBuffers(1, &g.ibo);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
    }
    for (auto& [key, p] : _programs)
        if (p.id) glDeleteProgram(p.id);
    if (_instanceVbo) glDeleteBuffers(1, &_instanceVbo);
    if (_skyVao) glDeleteVertexArrays(1, &_skyVao);
    if (_textVbo) glDeleteBuffers(1, &_textVbo);
    if (_textVao) glDeleteVertexArrays(1, &_textVao);
    if (_textProgram) glDeleteProgram(_textProgram);
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_fboColor) glDeleteRenderbuffers(1, &_fboColor);
    if (_fboDepth) glDeleteRenderbuffers(1, &_fboDepth);
    if (_skyProgram) glDeleteProgram(_skyProgram);
}

// Finds a program by its key, or links it and looks up its uniforms once. A failed link is cached
// too, with id 0, so it is not tried again.
GlRenderer::SurfaceProgram& GlRenderer::Program(int key) {
    for (auto& [k, p] : _programs)
        if (k == key) return p;
    std::string defines = SurfaceProgramDefines(key);
    SurfaceProgram p;
    p.id = Link({Shaders::kVersion, defines.c_str(), Shaders::kSurfaceVertex},
                {Shaders::kVersion, defines.c_str(), Shaders::kFragmentCommon, Shaders::kSurfaceFragment});
    // GL gives -1 for a uniform that the program does not use, and setting -1 does nothing, so
    // UseProgram can set the whole list whatever the defines left in.
    auto at = [&](const char* name) { return p.id ? glGetUniformLocation(p.id, name) : -1; };
    p.viewProj = at("uViewProj");
    p.eye = at("uEye");
    p.sunDir = at("uSunDir");
    p.sunColor = at("uSunColor");
    p.skyZenith = at("uSkyZenith");
    p.skyHorizon = at("uSkyHorizon");
    p.ground = at("uGround");
    p.ambient = at("uAmbient");
    p.evening = at("uEvening");
    p.interiorMin = at("uInteriorMin");
    p.interiorMax = at("uInteriorMax");
    p.lampOrigin = at("uLampOrigin");
    p.lampStep = at("uLampStep");
    p.ceiling = at("uCeiling");
    p.lampColor = at("uLampColor");
    p.rowA = at("uA");
    p.rowB = at("uB");
    p.rowC = at("uC");
    p.rowD = at("uD");
    _programs.emplace_back(key, p);
    return _programs.back().second;
}

// Uploads meshes that are new or changed since the last frame, indexed and wound to their
// normals; they stay on the GPU until they change.
void GlRenderer::Sync(const MeshLibrary& meshes) {
    const auto& entries = meshes.entries();
    if (_gpu.size() < entries.size()) _gpu.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        GpuMesh& g = _gpu[i];
        if (g.revision == entries[i].revision) continue;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            const GLsizei stride = PackedMesh::kVertexFloats * sizeof(float);
            // The four attributes take 11 floats, starting at floats 0, 3, 6 and 9 of each vertex.
            // This has to agree with the layout Pack writes.
            const int sizes[4] = {3, 3, 3, 2};
            std::size_t offset = 0;
            for (int a = 0; a < 4; ++a) {
                glEnableVertexAttribArray(static_cast<GLuint>(a));
                glVertexAttribPointer(static_cast<GLuint>(a), sizes[a], GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>(offset * sizeof(float)));
                offset += static_cast<std::size_t>(sizes[a]);
            }
            // The instance slots advance once per instance, not per vertex. Their pointers are
            // left to DrawInstances, because they depend on where a run starts in the shared
            // instance buffer.
            for (int a = 5; a < 10; ++a) {
                glEnableVertexAttribArray(static_cast<GLuint>(a));
                glVertexAttribDivisor(static_cast<GLuint>(a), 1);
            }
            // The index buffer binding is kept in the vertex array, so binding g.vao below is
            // enough to reach it. The array buffer binding is not, so g.vbo is bound again before
            // each upload.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        }
        PackedMesh packed = Pack(entries[i].mesh);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.vertices.size() * sizeof(float)), packed.vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.indices.size() * sizeof(unsigned)), packed.indices.data(),
                     GL_STATIC_DRAW);
        g.ranges = std::move(packed.ranges);
        g.radius = entries[i].radius;
        // Starts inside out so that the first range sets both corners. The whole mesh's box is
        // what Draw hands to LightingOf.
        g.min = Vector3(1e30f);
        g.max = Vector3(-1e30f);
        for (const PackedMesh::Range& r : g.ranges) {
            g.min = glm::min(g.min, r.min);
            g.max = glm::max(g.max, r.max);
        }
        g.revision = entries[i].revision;
    }
    glBindVertexArray(0);
}

// The frame's uniforms the first time a program is used in a frame; the surface's row when
// it changes.
void GlRenderer::UseProgram(SurfaceProgram& p, const RenderFrame& f, int surface) {
    // Uniforms stay with their program between uses, so two marks save resending them: frameSet
    // against the counter Draw raises each frame, and surfaceSet, which stays good from one frame
    // to the next.
    glUseProgram(p.id);
    if (p.frameSet != _frame) {
        p.frameSet = _frame;
        const FrameLighting& l = f.light;
        const InteriorLighting& in = f.interior;
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(f.projection * f.view));
        Uniform(p.eye, f.eye);
        // The sun's direction need not be unit length but must not be zero, which cannot be
        // normalised.
        Uniform(p.sunDir, glm::normalize(l.sunDirection));
        Uniform(p.sunColor, LinearColor(l.sunColor));
        Uniform(p.skyZenith, LinearColor(l.skyZenith));
        Uniform(p.skyHorizon, LinearColor(l.skyHorizon));
        Uniform(p.ground, LinearColor(l.ground));
        glUniform1f(p.ambient, l.ambient);
        glUniform1f(p.evening, l.evening);
        Uniform(p.interiorMin, in.min);
        Uniform(p.interiorMax, in.max);
        glUniform2f(p.lampOrigin, in.lampOrigin.x, in.lampOrigin.y);
        // Sends the spacing with its reciprocal: 4 goes up as 4 and 0.25. A spacing of zero or
        // less sends 0 as the reciprocal, which avoids a division by zero.
        glUniform2f(p.lampStep, in.lampSpacing, in.lampSpacing > 0 ? 1.0f / in.lampSpacing : 0.0f);
        glUniform1f(p.ceiling, in.ceiling);
        Uniform(p.lampColor, LinearColor(in.lampColor));
    }
    if (p.surfaceSet != surface) {
        p.surfaceSet = surface;
        const Shaders::SurfaceRow& r = Shaders::kSurfaceTable[ClampSurface(surface)];
        // The cell size goes up as its reciprocal: the pixels multiply.
        const float a[4] = {r.a[0] > 0 ? 1.0f / r.a[0] : 0.0f, r.a[1] > 0 ? 1.0f / r.a[1] : 0.0f, r.a[2], r.a[3]};
        glUniform4fv(p.rowA, 1, a);
        glUniform4fv(p.rowB, 1, r.b);
        glUniform4fv(p.rowC, 1, r.c);
        glUniform4fv(p.rowD, 1, r.d);
    }
}

// Runs after the solid meshes, so the depth test turns the sky away wherever they cover it. The
// inverse matrix lets the shader go from screen positions back to the world.
void GlRenderer::DrawSky(const RenderFrame& f) {
    const FrameLighting& l = f.light;
    glUseProgram(_skyProgram);
    Engine::Matrix4 inv = glm::inverse(f.projection * f.view);
    glUniformMatrix4fv(glGetUniformLocation(_skyProgram, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    Uniform(_skyProgram, "uSunDir", glm::normalize(l.sunDirection));
    Uniform(_skyProgram, "uSunColor", LinearColor(l.sunColor));
    Uniform(_skyProgram, "uSkyZenith", LinearColor(l.skyZenith));
    Uniform(_skyProgram, "uSkyHorizon", LinearColor(l.skyHorizon));
    Uniform(_skyProgram, "uGround", LinearColor(l.ground));
    glDepthMask(GL_FALSE);
    // The depth buffer was cleared to 1, and GL_LESS would reject a sky lying exactly at that
    // depth. The usual test and depth writes are put back below for the passes that follow.
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// The list arrives culled; here it is sorted into runs of one mesh, surface, lighting and band,
// uploaded in one buffer, and each run drawn once per surface range of its mesh, grouped
// by program.
void GlRenderer::DrawInstances(std::vector<Keyed>& list, const RenderFrame& frame, bool blobs) {
    // The first four keys bring a run's members together; distance then puts the nearest first
    // within the run. The uploaded data follows this order, so the list must not be reordered
    // after this point.
    std::sort(list.begin(), list.end(), [](const Keyed& a, const Keyed& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.surface != b.surface) return a.surface < b.surface;
        if (a.lighting != b.lighting) return a.lighting < b.lighting;
        if (a.band != b.band) return a.band < b.band;
        return a.distance < b.distance;
    });
    _instanceData.clear();
    _instanceData.reserve(list.size() * kInstanceFloats);
    for (const Keyed& k : list) {
        const float* m = glm::value_ptr(k.instance->model);
        // A tint already marked linear goes up as it is; converting it a second time would change
        // its colour.
        Vector3 tint = k.instance->linearTint ? k.instance->tint : LinearColor(k.instance->tint);
        _instanceData.insert(_instanceData.end(), m, m + 16);
        _instanceData.insert(_instanceData.end(), {tint.r, tint.g, tint.b, 0.0f});
    }
    // This buffer has to stay bound until the draw loop ends: glVertexAttribPointer records
    // whichever array buffer is bound, and binding a vertex array does not change it.
    glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceData.size() * sizeof(float)), _instanceData.data(), GL_STREAM_DRAW);

    _draws.clear();
    std::size_t begin = 0;
    while (begin < list.size()) {
        std::size_t end = begin;
        const Keyed& head = list[begin];
        // Five instances of one mesh and surface, all indoors, with three in band 0 and two in
        // band 1, make two runs starting at 0 and 3. If the mesh has two surface ranges, that is
        // four draws.
        while (end < list.size() && list[end].mesh == head.mesh && list[end].surface == head.surface && list[end].lighting == head.lighting &&
               list[end].band == head.band)
            ++end;
        const GpuMesh& g = _gpu[static_cast<std::size_t>(head.mesh)];
        for (const PackedMesh::Range& r : g.ranges) {
            // The instance's surface is an offset added to the range's own: a range of surface 3
            // with an offset of 2 draws as 5. Sums outside the table are clamped to its ends.
            // Blobs ignore both numbers.
            int surface = blobs ? static_cast<int>(Surface::Blob) : ClampSurface(static_cast<int>(r.surface) + head.surface);
            int lighting = head.lighting;
            // A mesh of many parts (the store's rooms) across the line: each surface's
            // part may still lie on one side of it.
            if (lighting == kEither && g.ranges.size() > 1) {
                lighting = -1;
                for (std::size_t i = begin; i < end && lighting != kEither; ++i) {
                    const Engine::Matrix4& m = list[i].instance->model;
                    int l = LightingOf(frame.interior, m, r.min, r.max);
                    lighting = lighting < 0 || lighting == l ? l : kEither;
                }
            }
            DrawCall d;
            d.program = SurfaceProgramKey(surface, lighting);
            d.surface = surface;
            d.order = OrderOf(surface);
            d.band = head.band;
            d.vao = g.vao;
            d.first = r.first;
            d.count = r.count;
            d.instance = begin;
            d.instances = end - begin;
            _draws.push_back(d);
        }
        begin = end;
    }
    // Order and band come first because they decide how much hidden shading is saved; program and
    // surface follow to cut down on state changes within a band. Being stable, the sort leaves
    // equal draws in mesh order.
    std::stable_sort(_draws.begin(), _draws.end(), [](const DrawCall& a, const DrawCall& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.band != b.band) return a.band < b.band;
        if (a.program != b.program) return a.program < b.program;
        return a.surface < b.surface;
    });

    const GLsizei stride = kInstanceFloats * sizeof(float);
    long long sinceFlush = 0;
    for (const DrawCall& d : _draws) {
        UseProgram(Program(d.program), frame, d.surface);
        glBindVertexArray(d.vao);
        // The draw call has no argument for a first instance, so the pointers are moved to the
        // run's start instead. For a run starting at instance 3, the second column is at float 3 *
        // 20 + 4 = 64, or byte 256.
        for (int c = 0; c < 5; ++c) {
            std::size_t offset = (d.instance * kInstanceFloats + static_cast<std::size_t>(c) * 4) * sizeof(float);
            glVertexAttribPointer(static_cast<GLuint>(5 + c), 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        }
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<std::size_t>(d.first) * sizeof(unsigned)),
                                static_cast<GLsizei>(d.instances));
        ++_stats.draws;
        long long triangles = static_cast<long long>(d.count / 3) * static_cast<long long>(d.instances);
        _stats.triangles += triangles;
        // Let the rasteriser start on what is submitted while the rest is prepared.
        sinceFlush += triangles;
        // The count is tested after each draw: 3000 triangles and then 1500 make 4500, so the
        // flush follows the second draw and counting restarts at zero.
        if (sinceFlush >= kTrianglesPerFlush) {
            glFlush();
            sinceFlush = 0;
        }
    }
    glBindVertexArray(0);
}

// Picks where the frame is drawn and leaves the choice in _scaled for PresentTarget, so the two
// must be called as a pair with the same window size. A scale of 0.999 or more draws straight to
// the window.
void GlRenderer::UseTarget(int width, int height, float scale) {
    _scaled = scale < 0.999f;
    if (!_scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        return;
    }
    // At 0.75, a window of 1280 by 720 is drawn at 960 by 540. The floor of 1 keeps a tiny window
    // or scale from asking for storage with no size.
    int w = std::max(1, static_cast<int>(std::lround(width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(height * scale)));
    // Storage is made again just when the size changes; the framebuffer and renderbuffer names are
    // kept and reused.
    if (!_fbo || w != _fboWidth || h != _fboHeight) {
        if (!_fbo) {
            glGenFramebuffers(1, &_fbo);
            glGenRenderbuffers(1, &_fboColor);
            glGenRenderbuffers(1, &_fboDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, _fboColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, _fboDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _fboColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _fboDepth);
        _fboWidth = w;
        _fboHeight = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, w, h);
}

void GlRenderer::PresentTarget(int width, int height) {
    if (!_scaled) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Stretches the colour to the window with smoothing. Depth stays behind: nothing after this
    // needs it, and GL does not allow it to be copied with GL_LINEAR.
    glBlitFramebuffer(0, 0, _fboWidth, _fboHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

// Solid meshes go first, then the sky, blobs and text, and the scaled image is presented last. The
// blended passes must follow the solid ones, since they mix with the colours already there and are
// tested against the depth already written.
void GlRenderer::Draw(int width, int height, const MeshLibrary& meshes, const RenderFrame& frame) {
    _stats = {};
    ++_frame;
    UseTarget(width, height, frame.renderScale);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!_ok) return;
    // Must come before the culling loop, which reads radii and boxes from _gpu and drops ids
    // beyond its size.
    Sync(meshes);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Meshes are wound counter-clockwise about their normals in the world's axes; the view
    // into OpenGL's mirrors them when the world is left-handed, as ours is.
    const bool mirrored = glm::determinant(glm::mat3(frame.view)) < 0;
    glFrontFace(mirrored ? GL_CW : GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);

    const Frustum frustum(frame.projection * frame.view);
    _eye = frame.eye;
    _keyed.clear();
    _keyed.reserve(frame.instances.size());
    for (const DrawInstance& d : frame.instances) {
        if (d.mesh < 0 || static_cast<std::size_t>(d.mesh) >= _gpu.size()) continue;
        Vector3 at(d.model[3]);
        // A negative radius asks for one from the mesh: a mesh radius of 2 at a largest scale of 3
        // gives 6. The sphere is centred on the model's origin, so a radius given by the caller
        // must reach from there to the farthest point.
        float r = d.radius >= 0 ? d.radius : _gpu[static_cast<std::size_t>(d.mesh)].radius * MaxScale(d.model);
        if (!frustum.Holds(at, r)) {
            ++_stats.culled;
            continue;
        }
        Vector3 v = at - _eye;
        const GpuMesh& g = _gpu[static_cast<std::size_t>(d.mesh)];
        const float distance = glm::dot(v, v);
        // Keeps a pointer to the instance, not a copy, so frame.instances must not change until
        // DrawInstances has finished.
        _keyed.push_back({d.mesh, static_cast<int>(std::lround(d.surface)), LightingOf(frame.interior, d.model, g.min, g.max), distance,
                          BandOf(distance), &d});
    }
    DrawInstances(_keyed, frame, false);
    glFlush();
    // The sky, blobs and text are drawn with both faces showing, so their winding does not matter.
    glDisable(GL_CULL_FACE);
    if (frame.outdoorsVisible) DrawSky(frame);

    if (!frame.blobs.empty()) {
        _keyed.clear();
        for (const DrawInstance& d : frame.blobs)
            if (d.mesh >= 0 && static_cast<std::size_t>(d.mesh) < _gpu.size()) _keyed.push_back({d.mesh, 0, kOutdoors, 0, 0, &d});
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blobs are still hidden by nearer things, but overlapping ones do not shut each other
        // out.
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative offsets pull a blob towards the eye in depth, so one lying flat on a surface
        // passes the GL_LESS test instead of flickering against it.
        glPolygonOffset(-1.0f, -4.0f);
        DrawInstances(_keyed, frame, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    DrawText(frame);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    PresentTarget(width, height);
}

// Glyphs over the surfaces they are printed on: blended, tested against depth but not
// written to it, pulled a little towards the eye.
void GlRenderer::DrawText(const RenderFrame& frame) {
    // With no glyphs, atlas or program there is nothing to draw, and returning here leaves the GL
    // state untouched. Otherwise it relies on Draw having left the depth test on and face culling
    // off.
    if (frame.text.empty() || !frame.textAtlas || !_textProgram) return;
    glUseProgram(_textProgram);
    glUniformMatrix4fv(glGetUniformLocation(_textProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(frame.projection * frame.view));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame.textAtlas);
    glUniform1i(glGetUniformLocation(_textProgram, "uAtlas"), 0);
    glBindVertexArray(_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.text.size() * sizeof(TextVertex)), frame.text.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -8.0f);
    // The vertices are not indexed: every three in frame.text make a triangle, so a rectangular
    // glyph takes six.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(frame.text.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace Tillwick::App
