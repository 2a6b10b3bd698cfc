// Flat-shaded box renderer.
#include "app/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>

namespace Tillwick::App {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec3 vNormal;
out vec3 vLocal;
void main() {
    vLocal = aPosition;
    // Normals through the inverse transpose: boxes are scaled unevenly.
    vNormal = mat3(transpose(inverse(uModel))) * aNormal;
    gl_Position = uViewProj * uModel * vec4(aPosition, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vLocal;
uniform mat4 uModel;
uniform vec3 uColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uAmbient;
out vec4 fragColor;
void main() {
    float diffuse = max(dot(normalize(vNormal), -normalize(uSunDir)), 0.0);
    // A little light from below keeps faces turned from the sun readable.
    float fill = 0.15 * max(dot(normalize(vNormal), normalize(uSunDir)), 0.0);
    vec3 lit = uColor * (uAmbient + fill + 0.7 * diffuse * uSunColor);
    // Darkened edges: distance to the nearest edge of this face, in metres. The face's own
    // axis is the one at zero, so the edge is the second smallest.
    vec3 size = vec3(length(uModel[0].xyz), length(uModel[1].xyz), length(uModel[2].xyz));
    vec3 d = (0.5 - abs(vLocal)) * size;
    float edge = d.x + d.y + d.z - min(d.x, min(d.y, d.z)) - max(d.x, max(d.y, d.z));
    float width = fwidth(edge);
    float line = 1.0 - smoothstep(0.012, 0.012 + 1.5 * width, edge);
    lit *= 1.0 - 0.35 * line;
    fragColor = vec4(min(lit, vec3(1.0)), 1.0);
}
)";

unsigned Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "quillfen: shader: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The unit cube as 12 triangles with face normals: position, normal.
std::vector<float> CubeVertices() {
    static const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<float> v;
    for (const auto& f : faces) {
        glm::vec3 n(f[0], f[1], f[2]);
        glm::vec3 a = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 b = glm::cross(n, a);
        glm::vec3 c = n * 0.5f;
        glm::vec3 corners[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f, c + a * 0.5f + b * 0.5f, c - a * 0.5f + b * 0.5f};
        for (int i : {0, 1, 2, 0, 2, 3}) {
            v.insert(v.end(), {corners[i].x, corners[i].y, corners[i].z, n.x, n.y, n.z});
        }
    }
    return v;
}

}  // namespace

GlRenderer::GlRenderer() {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vs && fs) {
        _program = glCreateProgram();
        glAttachShader(_program, vs);
        glAttachShader(_program, fs);
        glLinkProgram(_program);
        GLint linked = 0;
        glGetProgramiv(_program, GL_LINK_STATUS, &linked);
        if (!linked) {
            std::fprintf(stderr, "quillfen: shader program did not link\n");
            glDeleteProgram(_program);
            _program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!_program) return;
    _uViewProj = glGetUniformLocation(_program, "uViewProj");
    _uModel = glGetUniformLocation(_program, "uModel");
    _uColor = glGetUniformLocation(_program, "uColor");
    _uSunDir = glGetUniformLocation(_program, "uSunDir");
    _uSunColor = glGetUniformLocation(_program, "uSunColor");
    _uAmbient = glGetUniformLocation(_program, "uAmbient");

    std::vector<float> cube = CubeVertices();
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(float)), cube.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_program) glDeleteProgram(_program);
}

void GlRenderer::Draw(int width, int height, const Engine::Matrix4& viewProjection, const FrameLighting& light,
                      const std::vector<DrawBox>& boxes) {
    glViewport(0, 0, width, height);
    glClearColor(light.sky.r, light.sky.g, light.sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!_program) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The world's axes are left-handed, so winding flips on the way to the screen: no culling.
    glDisable(GL_CULL_FACE);
    glUseProgram(_program);
    glUniformMatrix4fv(_uViewProj, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(_uSunDir, 1, glm::value_ptr(light.sunDirection));
    glUniform3fv(_uSunColor, 1, glm::value_ptr(light.sunColor));
    glUniform1f(_uAmbient, light.ambient);
    glBindVertexArray(_vao);
    for (const DrawBox& box : boxes) {
        glUniformMatrix4fv(_uModel, 1, GL_FALSE, glm::value_ptr(box.model));
        glUniform3fv(_uColor, 1, glm::value_ptr(box.color));
        glDrawArrays(GL_TRIANGLES, 0, 36);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace Tillwick::App
