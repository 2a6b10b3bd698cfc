// The instanced mesh renderer.
#include "app/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/render/Shaders.h"

namespace Tillwick::App {

using Engine::Vector3;

namespace {

constexpr int kVertexFloats = 12;    // position 3, normal 3, colour 3, uv 2, surface 1
constexpr int kInstanceFloats = 20;  // model 16, tint 3, surface 1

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

unsigned Link(const char* vertex, std::initializer_list<const char*> fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, {vertex});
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
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

// Colours are authored in sRGB; the shaders light in linear space.
Vector3 Linear(const Vector3& c) { return glm::pow(glm::max(c, Vector3(0.0f)), Vector3(2.2f)); }

void Uniform(unsigned program, const char* name, const Vector3& v) {
    glUniform3fv(glGetUniformLocation(program, name), 1, glm::value_ptr(v));
}
void Uniform(unsigned program, const char* name, float v) { glUniform1f(glGetUniformLocation(program, name), v); }

// Whether a sphere can be on screen: tested against the six planes of the frustum.
bool InFrustum(const Engine::Matrix4& m, const Vector3& c, float r) {
    Engine::Vector4 rows[4] = {glm::row(m, 0), glm::row(m, 1), glm::row(m, 2), glm::row(m, 3)};
    Engine::Vector4 planes[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                 rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    for (const auto& p : planes) {
        float len = glm::length(Vector3(p));
        if (glm::dot(Vector3(p), c) + p.w < -r * len) return false;
    }
    return true;
}

float MaxScale(const Engine::Matrix4& m) {
    return std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
}

}  // namespace

GlRenderer::GlRenderer() {
    _program = Link(Shaders::kSurfaceVertex, {Shaders::kFragmentCommon, Shaders::kSurfaceFragment});
    _skyProgram = Link(Shaders::kSkyVertex, {Shaders::kFragmentCommon, Shaders::kSkyFragment});
    if (!_program || !_skyProgram) {
        if (_program) glDeleteProgram(_program);
        _program = 0;
        return;
    }
    glGenBuffers(1, &_instanceVbo);
    glGenVertexArrays(1, &_skyVao);
    SetSurfaceTable();
    _textProgram = Link(Shaders::kTextVertex, {Shaders::kTextFragment});
    glGenVertexArrays(1, &_textVao);
    glGenBuffers(1, &_textVbo);
    glBindVertexArray(_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    const GLsizei stride = sizeof(TextVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    for (GpuMesh& g : _gpu) {
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
    }
    if (_instanceVbo) glDeleteBuffers(1, &_instanceVbo);
    if (_skyVao) glDeleteVertexArrays(1, &_skyVao);
    if (_textVbo) glDeleteBuffers(1, &_textVbo);
    if (_textVao) glDeleteVertexArrays(1, &_textVao);
    if (_textProgram) glDeleteProgram(_textProgram);
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_fboColor) glDeleteRenderbuffers(1, &_fboColor);
    if (_fboDepth) glDeleteRenderbuffers(1, &_fboDepth);
    if (_program) glDeleteProgram(_program);
    if (_skyProgram) glDeleteProgram(_skyProgram);
}

// Uploads meshes that are new or changed since the last frame.
void GlRenderer::Sync(const MeshLibrary& meshes) {
    const auto& entries = meshes.entries();
    if (_gpu.size() < entries.size()) _gpu.resize(entries.size());
    std::vector<float> data;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        GpuMesh& g = _gpu[i];
        if (g.revision == entries[i].revision) continue;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            const GLsizei stride = kVertexFloats * sizeof(float);
            const int sizes[5] = {3, 3, 3, 2, 1};
            std::size_t offset = 0;
            for (int a = 0; a < 5; ++a) {
                glEnableVertexAttribArray(static_cast<GLuint>(a));
                glVertexAttribPointer(static_cast<GLuint>(a), sizes[a], GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>(offset * sizeof(float)));
                offset += static_cast<std::size_t>(sizes[a]);
            }
            for (int a = 5; a < 10; ++a) {
                glEnableVertexAttribArray(static_cast<GLuint>(a));
                glVertexAttribDivisor(static_cast<GLuint>(a), 1);
            }
        }
        const Mesh& mesh = entries[i].mesh;
        data.clear();
        data.reserve(mesh.vertices.size() * kVertexFloats);
        for (const Vertex& v : mesh.vertices) {
            data.insert(data.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.color.r,
                                     v.color.g, v.color.b, v.uv.x, v.uv.y, v.surface});
        }
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        g.vertexCount = static_cast<int>(mesh.vertices.size());
        g.revision = entries[i].revision;
    }
    glBindVertexArray(0);
}

void GlRenderer::SetFrameUniforms(const RenderFrame& f) {
    const FrameLighting& l = f.light;
    glUseProgram(_program);
    glUniformMatrix4fv(glGetUniformLocation(_program, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.projection * f.view));
    Uniform(_program, "uEye", f.eye);
    Uniform(_program, "uSunDir", glm::normalize(l.sunDirection));
    Uniform(_program, "uSunColor", Linear(l.sunColor));
    Uniform(_program, "uSkyZenith", Linear(l.skyZenith));
    Uniform(_program, "uSkyHorizon", Linear(l.skyHorizon));
    Uniform(_program, "uGround", Linear(l.ground));
    Uniform(_program, "uAmbient", l.ambient);
    Uniform(_program, "uEvening", l.evening);
    const InteriorLighting& in = f.interior;
    glUniform1i(glGetUniformLocation(_program, "uInterior"), in.present ? 1 : 0);
    Uniform(_program, "uInteriorMin", in.min);
    Uniform(_program, "uInteriorMax", in.max);
    glUniform2f(glGetUniformLocation(_program, "uLampOrigin"), in.lampOrigin.x, in.lampOrigin.y);
    Uniform(_program, "uLampSpacing", in.lampSpacing);
    Uniform(_program, "uCeiling", in.ceiling);
    Uniform(_program, "uLampColor", Linear(in.lampColor));
    glUniform1i(glGetUniformLocation(_program, "uBlob"), 0);
}

void GlRenderer::SetSurfaceTable() {
    glUseProgram(_program);
    float rows[4][18 * 4];
    for (int s = 0; s < 18; ++s) {
        const Shaders::SurfaceRow& r = Shaders::kSurfaceTable[s];
        for (int k = 0; k < 4; ++k) {
            rows[0][s * 4 + k] = r.a[k];
            rows[1][s * 4 + k] = r.b[k];
            rows[2][s * 4 + k] = r.c[k];
            rows[3][s * 4 + k] = r.d[k];
        }
    }
    const char* names[4] = {"uPatternA", "uPatternB", "uPatternC", "uPatternD"};
    for (int i = 0; i < 4; ++i) glUniform4fv(glGetUniformLocation(_program, names[i]), 18, rows[i]);
}

void GlRenderer::DrawSky(const RenderFrame& f) {
    const FrameLighting& l = f.light;
    glUseProgram(_skyProgram);
    Engine::Matrix4 inv = glm::inverse(f.projection * f.view);
    glUniformMatrix4fv(glGetUniformLocation(_skyProgram, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    Uniform(_skyProgram, "uSunDir", glm::normalize(l.sunDirection));
    Uniform(_skyProgram, "uSunColor", Linear(l.sunColor));
    Uniform(_skyProgram, "uSkyZenith", Linear(l.skyZenith));
    Uniform(_skyProgram, "uSkyHorizon", Linear(l.skyHorizon));
    Uniform(_skyProgram, "uGround", Linear(l.ground));
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// One instanced draw per mesh; the list arrives culled and is sorted here by mesh.
void GlRenderer::DrawInstances(std::vector<const DrawInstance*>& list) {
    // By mesh, and nearest first within each: what is drawn first hides what is behind it
    // from the pixel shader.
    std::vector<std::pair<float, const DrawInstance*>> keyed;
    keyed.reserve(list.size());
    for (const DrawInstance* d : list) {
        Vector3 v = Vector3(d->model[3]) - _eye;
        keyed.emplace_back(glm::dot(v, v), d);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.second->mesh != b.second->mesh ? a.second->mesh < b.second->mesh : a.first < b.first;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
    _instanceData.clear();
    _instanceData.reserve(list.size() * kInstanceFloats);
    for (const DrawInstance* d : list) {
        const float* m = glm::value_ptr(d->model);
        _instanceData.insert(_instanceData.end(), m, m + 16);
        _instanceData.insert(_instanceData.end(), {d->tint.r, d->tint.g, d->tint.b, d->surface});
    }
    glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceData.size() * sizeof(float)), _instanceData.data(),
                 GL_STREAM_DRAW);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    std::size_t begin = 0;
    while (begin < list.size()) {
        std::size_t end = begin;
        MeshLibrary::Id id = list[begin]->mesh;
        while (end < list.size() && list[end]->mesh == id) ++end;
        const GpuMesh& g = _gpu[static_cast<std::size_t>(id)];
        if (g.vertexCount > 0) {
            glBindVertexArray(g.vao);
            for (int c = 0; c < 5; ++c) {
                std::size_t offset = (begin * kInstanceFloats + static_cast<std::size_t>(c) * 4) * sizeof(float);
                glVertexAttribPointer(static_cast<GLuint>(5 + c), 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
            }
            glDrawArraysInstanced(GL_TRIANGLES, 0, g.vertexCount, static_cast<GLsizei>(end - begin));
            ++_stats.draws;
            _stats.triangles += static_cast<long long>(g.vertexCount / 3) * static_cast<long long>(end - begin);
        }
        begin = end;
    }
    glBindVertexArray(0);
}

void GlRenderer::UseTarget(int width, int height, float scale) {
    _scaled = scale < 0.999f;
    if (!_scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        return;
    }
    int w = std::max(1, static_cast<int>(std::lround(width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(height * scale)));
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
    glBlitFramebuffer(0, 0, _fboWidth, _fboHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

void GlRenderer::Draw(int width, int height, const MeshLibrary& meshes, const RenderFrame& frame) {
    _stats = {};
    UseTarget(width, height, frame.renderScale);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!_program) return;
    Sync(meshes);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The world's axes are left-handed, so winding flips on the way to the screen: no culling.
    glDisable(GL_CULL_FACE);

    Engine::Matrix4 viewProj = frame.projection * frame.view;
    _eye = frame.eye;
    const auto& entries = meshes.entries();
    std::vector<const DrawInstance*> list;
    list.reserve(frame.instances.size());
    for (const DrawInstance& d : frame.instances) {
        if (d.mesh < 0 || static_cast<std::size_t>(d.mesh) >= entries.size()) continue;
        float r = entries[static_cast<std::size_t>(d.mesh)].radius * MaxScale(d.model);
        if (!InFrustum(viewProj, Vector3(d.model[3]), r)) {
            ++_stats.culled;
            continue;
        }
        list.push_back(&d);
    }
    SetFrameUniforms(frame);
    DrawInstances(list);
    // Let the rasteriser start on what is submitted while the rest is prepared.
    glFlush();
    if (frame.outdoorsVisible) DrawSky(frame);

    if (!frame.blobs.empty()) {
        list.clear();
        for (const DrawInstance& d : frame.blobs) list.push_back(&d);
        glUseProgram(_program);
        glUniform1i(glGetUniformLocation(_program, "uBlob"), 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        DrawInstances(list);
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
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(frame.text.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace Tillwick::App
