/*
 * Holds the GLSL 1.20 sources of the scene's programs and compiles and links one on request. build
 * looks up the pair of sources for a kind, ties the attribute names to fixed numbers and links, so
 * the renderer can feed its vertex arrays to any of the programs in the same way. The light sum is
 * one macro spliced into both the general fragment shader and the vertex-lit vertex shader, which
 * keeps the two ways of lighting alike. Nothing is kept between calls: each build gives a new
 * program.
 */
#include "maps/globe/SceneShaders.h"

#include "platform/DebugLog.h"

#include <QOpenGLShaderProgram>

namespace {

// The model matrix is applied on its own first because the light sum needs the position in world
// space. The normal is left unnormalized here, since interpolation across the triangle changes its
// length and the fragment shader normalizes it anyway.
const char *const generalVertex = R"(#version 120
attribute vec3 aPosition;
attribute vec3 aNormal;
attribute vec2 aUV;
attribute vec3 aColour;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
varying vec3 vWorld;
varying vec3 vNormal;
varying vec2 vUV;
varying vec3 vColour;
void main()
{
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    vColour = aColour;
    gl_Position = uViewProjection * world;
}
)";

// Phong: the ambient lights' sum plus, for each directional, point and spot
// light, its diffuse share and a small highlight. A texture replaces the
// diffuse colour. The vertex-lit program uses the same sum at each vertex.
#define SCENE_LIGHT_SUM                                                                                    \
    "uniform vec3 uAmbient;\n"                                                                             \
    "uniform int uLightCount;\n"                                                                           \
    "uniform vec4 uLightPosition[4];\n"                                                                    \
    "uniform vec3 uLightColour[4];\n"                                                                      \
    "uniform vec4 uLightCone[4];\n"                                                                        \
    "uniform vec3 uEye;\n"                                                                                 \
    "void lightSum(vec3 n, vec3 world, out vec3 light, out vec3 highlight)\n"                              \
    "{\n"                                                                                                  \
    "    vec3 view = normalize(uEye - world);\n"                                                           \
    "    light = uAmbient;\n"                                                                              \
    "    highlight = vec3(0.0);\n"                                                                         \
    "    for (int i = 0; i < 4; ++i) {\n"                                                                  \
    "        if (i >= uLightCount)\n"                                                                      \
    "            break;\n"                                                                                 \
    "        vec3 toLight = uLightPosition[i].w == 0.0 ? normalize(uLightPosition[i].xyz)\n"               \
    "                                                   : normalize(uLightPosition[i].xyz - world);\n"     \
    "        float share = 1.0;\n"                                                                         \
    "        if (uLightCone[i].w > 0.0)\n"                                                                 \
    "            share = dot(-toLight, normalize(uLightCone[i].xyz)) >= uLightCone[i].w ? 1.0 : 0.0;\n"    \
    "        float diffuse = max(dot(n, toLight), 0.0) * share;\n"                                         \
    "        light += uLightColour[i] * diffuse;\n"                                                        \
    "        if (diffuse > 0.0)\n"                                                                         \
    "            highlight += uLightColour[i] * 0.15 * pow(max(dot(reflect(-toLight, n), view), 0.0), 16.0);\n" \
    "    }\n"                                                                                              \
    "}\n"

// Pieced together from literals because a macro is not expanded inside a raw string. Unlit
// surfaces return before the light sum and show their plain colour. For lit ones the normal is
// turned round on back faces, so both sides of an open surface are lit. The highlight is added
// after the product and so keeps the light's colour: a base of 0.8 under ambient 0.2 and a white
// light at 60 degrees gives 0.8 * (0.2 + 0.5) = 0.56 plus the highlight.
const char *const generalFragment = "#version 120\n"
                                    "uniform bool uLit;\n"
                                    "uniform bool uTextured;\n"
                                    "uniform sampler2D uTexture;\n"
                                    "varying vec3 vWorld;\n"
                                    "varying vec3 vNormal;\n"
                                    "varying vec2 vUV;\n"
                                    "varying vec3 vColour;\n" SCENE_LIGHT_SUM
                                    R"(void main()
{
    vec3 base = uTextured ? texture2D(uTexture, vUV).rgb : vColour;
    if (!uLit) {
        gl_FragColor = vec4(base, 1.0);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing)
        n = -n;
    vec3 light;
    vec3 highlight;
    lightSum(n, vWorld, light, highlight);
    gl_FragColor = vec4(base * light + highlight, 1.0);
}
)";

// Both sides are lit at the vertex; the pixel takes the side it shows.
const char *const vertexLitVertex = "#version 120\n"
                                    "attribute vec3 aPosition;\n"
                                    "attribute vec3 aNormal;\n"
                                    "attribute vec2 aUV;\n"
                                    "attribute vec3 aColour;\n"
                                    "uniform mat4 uModel;\n"
                                    "uniform mat4 uViewProjection;\n"
                                    "uniform mat3 uNormalMatrix;\n"
                                    "varying vec2 vUV;\n"
                                    "varying vec3 vColour;\n"
                                    "varying vec3 vFrontLight;\n"
                                    "varying vec3 vFrontHighlight;\n"
                                    "varying vec3 vBackLight;\n"
                                    "varying vec3 vBackHighlight;\n" SCENE_LIGHT_SUM
                                    R"(void main()
{
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    lightSum(n, world.xyz, vFrontLight, vFrontHighlight);
    lightSum(-n, world.xyz, vBackLight, vBackHighlight);
    vUV = aUV;
    vColour = aColour;
    gl_Position = uViewProjection * world;
}
)";

// There is no uLit switch because drawMesh picks this program only for lit states. The texture is
// still read at each pixel, and only the light is interpolated, so a highlight that falls between
// the vertices of a large triangle does not show. The varyings must match those of vertexLitVertex
// in name and type, or the program will not link.
const char *const vertexLitFragment = R"(#version 120
uniform bool uTextured;
uniform sampler2D uTexture;
varying vec2 vUV;
varying vec3 vColour;
varying vec3 vFrontLight;
varying vec3 vFrontHighlight;
varying vec3 vBackLight;
varying vec3 vBackHighlight;
void main()
{
    vec3 base = uTextured ? texture2D(uTexture, vUV).rgb : vColour;
    gl_FragColor = gl_FrontFacing ? vec4(base * vFrontLight + vFrontHighlight, 1.0)
                                  : vec4(base * vBackLight + vBackHighlight, 1.0);
}
)";

// Takes no normal or texture coordinate. Colour comes with each vertex, so strips of different
// colours can share one draw.
const char *const linesVertex = R"(#version 120
attribute vec3 aPosition;
attribute vec3 aColour;
uniform mat4 uModel;
uniform mat4 uViewProjection;
varying vec3 vColour;
void main()
{
    vColour = aColour;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

const char *const linesFragment = R"(#version 120
varying vec3 vColour;
void main()
{
    gl_FragColor = vec4(vColour, 1.0);
}
)";

// Corners come in normalized device coordinates, depth included.
const char *const markersVertex = R"(#version 120
attribute vec3 aPosition;
attribute vec2 aUV;
varying vec2 vUV;
void main()
{
    vUV = aUV;
    gl_Position = vec4(aPosition, 1.0);
}
)";

// Passes the picture's own alpha on to the blending that flushMarkers sets up. A sampler uniform
// is 0 after linking, which matches the texture unit that flushMarkers makes active.
const char *const markersFragment = R"(#version 120
uniform sampler2D uTexture;
varying vec2 vUV;
void main()
{
    gl_FragColor = texture2D(uTexture, vUV);
}
)";

// A ring's quad: each corner says where it lies in units of the ellipse's
// radii (aUV), so the outline is where that length is one. How fast the
// length changes across the screen (from the radii's own screen steps, exact
// however the ellipse is foreshortened) turns it into the pixel's distance
// from the outline. The pixel takes the share of it a band of the line width
// covers, scaled as the software renderer's smoothed lines shade a circle
// this small (their pixels add up to about three quarters of the band), and
// a pixel the band misses is left alone, depth included.
const char *const ringsVertex = R"(#version 120
attribute vec3 aPosition;
attribute vec2 aUV;
attribute vec3 aColour;
uniform mat4 uModel;
uniform mat4 uViewProjection;
varying vec2 vRadii;
varying vec3 vColour;
void main()
{
    vRadii = aUV;
    vColour = aColour;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// perPixel is the gradient of the length, so dividing by its size turns a difference in radii into
// pixels; the 1e-6 floors avoid a division by zero, as at the centre. Take a circle of 10 pixels,
// a half width of 1 and a pixel 10.8 from the centre: along is 1.08, the gradient 0.1 and away
// 0.8, so covered is (1 - 0.3) * 0.75 = 0.525. On the outline it is 0.75, and from 1.5 pixels away
// the pixel is discarded. quadReach must therefore leave at least half a pixel beyond the half
// width.
const char *const ringsFragment = R"(#version 120
uniform float uHalfWidth;
varying vec2 vRadii;
varying vec3 vColour;
void main()
{
    float along = length(vRadii);
    vec2 perPixel = vec2(dot(vRadii, dFdx(vRadii)), dot(vRadii, dFdy(vRadii))) / max(along, 1e-6);
    float away = abs(along - 1.0) / max(length(perPixel), 1e-6);
    float covered = clamp(min(away + 0.5, uHalfWidth) - max(away - 0.5, -uHalfWidth), 0.0, 1.0) * 0.75;
    if (covered <= 0.0)
        discard;
    gl_FragColor = vec4(vColour, covered);
}
)";

// One program's two stages. The pointers lead to string literals, which live as long as the
// program runs, so the struct can be copied and returned freely.
struct Sources
{
    const char *vertex;
    const char *fragment;
    // Used only in the log line when a build fails.
    const char *name;
};

Sources sourcesOf(SceneShaders::Kind kind)
{
    // With no default label, a compiler can warn when a new kind is missing here. The general kind
    // leaves the switch for the return below, which also catches a value outside the enum.
    switch (kind) {
    case SceneShaders::Kind::vertexLit:
        return {vertexLitVertex, vertexLitFragment, "vertexLit"};
    case SceneShaders::Kind::lines:
        return {linesVertex, linesFragment, "lines"};
    case SceneShaders::Kind::markers:
        return {markersVertex, markersFragment, "markers"};
    case SceneShaders::Kind::rings:
        return {ringsVertex, ringsFragment, "rings"};
    case SceneShaders::Kind::general:
        break;
    }
    return {generalVertex, generalFragment, "general"};
}

} // namespace

// Needs a current GL context. The caller owns the result and must expect null, which is returned
// when either stage does not compile or the link fails.
std::unique_ptr<QOpenGLShaderProgram> SceneShaders::build(Kind kind)
{
    const Sources sources = sourcesOf(kind);
    auto program = std::make_unique<QOpenGLShaderProgram>();
    // The renderer's attribute numbers (SceneRenderer::Attribute).
    program->bindAttributeLocation("aPosition", 0);
    // Locations take effect at linking, so they are bound before link is called. GL accepts names
    // a shader does not declare, which lets the same four calls serve the lines and markers
    // programs, though neither has a normal.
    program->bindAttributeLocation("aNormal", 1);
    program->bindAttributeLocation("aUV", 2);
    program->bindAttributeLocation("aColour", 3);
    // The steps stop at the first failure, so the log read below belongs to the stage that failed.
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, sources.vertex)
        || !program->addShaderFromSourceCode(QOpenGLShader::Fragment, sources.fragment) || !program->link()) {
        debugLog(QStringLiteral("SceneRenderer:initialize:shader %1 failed %2")
                     .arg(QLatin1String(sources.name), program->log()));
        // The unfinished program is deleted here as its unique_ptr goes out of scope.
        return nullptr;
    }
    return program;
}
