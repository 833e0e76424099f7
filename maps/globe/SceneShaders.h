#pragma once

#include <memory>

class QOpenGLShaderProgram;

// The renderer's GLSL programs. A software renderer runs the fragment
// shader for every pixel of every shape, so each kind of draw gets a program
// that does only its own work: markers and lines never pay for lighting, and
// a surface lit per vertex pays for it per vertex.
namespace SceneShaders {

enum class Kind {
    general,   // any surface; lit per pixel (Phong) or unlit, textured or not
    vertexLit, // a lit surface lit at its vertices, colours interpolated
    lines,     // unlit lines in their vertex colours
    markers,   // window-space pictures with their own alpha
    rings,     // small closed outlines, each one quad shaded as a smoothed line
};

// Compiled and linked with the renderer's attribute locations; none (and the
// reason in the log) when the context refuses it.
std::unique_ptr<QOpenGLShaderProgram> build(Kind kind);

} // namespace SceneShaders
