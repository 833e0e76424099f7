// The renderer's surfaces: a mesh's triangles drawn from GL buffers that
// hold it for as long as its owner keeps it.

#include "maps/globe/SceneRenderer.h"

#include "maps/globe/SceneShaders.h"

#include <QOpenGLShaderProgram>

void SceneRenderer::drawMesh(const std::shared_ptr<const SceneGeometry::Mesh> &mesh, const QVector3D &colour,
                             const DrawState &state)
{
    if (!isReady() || !mesh || mesh->positions.empty() || mesh->triangles.empty())
        return;
    flushLinesAndRings();
    flushMarkers();
    // Lit per pixel only where the scene asks for it; otherwise at the
    // vertices, which is what the interpolation style means.
    const bool perVertex = state.lit && state.interpolation != SceneInterpolation::pixel;
    QOpenGLShaderProgram &program = use(perVertex ? SceneShaders::Kind::vertexLit : SceneShaders::Kind::general);
    applyState(state, program);
    // The surface programs write alpha 1, so blending a filled facet gives
    // back its own colour; skipping it spares a software renderer reading
    // the target at every pixel.
    if (state.fill == SceneFillStyle::filled)
        glDisable(GL_BLEND);
    const bool hasNormals = mesh->normals.size() == mesh->positions.size();
    const bool hasUvs = mesh->uvs.size() == mesh->positions.size();
    const GLuint texture = state.texture && hasUvs ? textureFor(state.texture) : 0;
    program.setUniformValue("uTextured", texture != 0);
    if (texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    const MeshBuffers &buffers = meshBuffersFor(mesh);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
    glEnableVertexAttribArray(positionAttribute);
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (hasNormals) {
        glEnableVertexAttribArray(normalAttribute);
        glVertexAttribPointer(normalAttribute, 3, GL_FLOAT, GL_FALSE, 0,
                              reinterpret_cast<const void *>(buffers.normalsOffset));
    } else {
        glDisableVertexAttribArray(normalAttribute);
        glVertexAttrib3f(normalAttribute, 0.0f, 0.0f, 1.0f);
    }
    if (hasUvs) {
        glEnableVertexAttribArray(uvAttribute);
        glVertexAttribPointer(uvAttribute, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void *>(buffers.uvsOffset));
    } else {
        glDisableVertexAttribArray(uvAttribute);
    }
    glDisableVertexAttribArray(colourAttribute);
    glVertexAttrib3f(colourAttribute, colour.x(), colour.y(), colour.z());
    const std::size_t indexCount = mesh->triangles.size();
    if (state.fill == SceneFillStyle::filled) {
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_INT, nullptr);
    } else {
        const GLenum mode = state.fill == SceneFillStyle::points ? GL_POINTS : GL_LINE_LOOP;
        for (std::size_t t = 0; t + 2 < indexCount; t += 3)
            glDrawElements(mode, 3, GL_UNSIGNED_INT, reinterpret_cast<const void *>(t * sizeof(unsigned)));
    }
    // The other shapes draw from the caller's arrays.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (texture)
        glBindTexture(GL_TEXTURE_2D, 0);
    // A software renderer rasterizes only what has been flushed: the earth,
    // the frame's largest surface, goes to its threads at once while the
    // lines and labels over it are gathered.
    if (state.fill == SceneFillStyle::filled && texture)
        glFlush();
}

// Sending the earth's tens of thousands of corners from client arrays cost
// a copy of them on every frame; a buffer holds them between frames.
const SceneRenderer::MeshBuffers &SceneRenderer::meshBuffersFor(const std::shared_ptr<const SceneGeometry::Mesh> &mesh)
{
    const auto found = m_meshes.find(mesh.get());
    if (found != m_meshes.end() && !found->second.mesh.expired())
        return found->second;
    if (found != m_meshes.end()) {
        glDeleteBuffers(1, &found->second.vertices);
        glDeleteBuffers(1, &found->second.indices);
        m_meshes.erase(found);
    }
    MeshBuffers buffers;
    buffers.mesh = mesh;
    const std::size_t positionBytes = mesh->positions.size() * sizeof(QVector3D);
    const std::size_t normalBytes = mesh->normals.size() * sizeof(QVector3D);
    const std::size_t uvBytes = mesh->uvs.size() * sizeof(QVector2D);
    buffers.normalsOffset = positionBytes;
    buffers.uvsOffset = positionBytes + normalBytes;
    glGenBuffers(1, &buffers.vertices);
    glGenBuffers(1, &buffers.indices);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positionBytes + normalBytes + uvBytes), nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(positionBytes), mesh->positions.data());
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(buffers.normalsOffset), GLsizeiptr(normalBytes), mesh->normals.data());
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(buffers.uvsOffset), GLsizeiptr(uvBytes), mesh->uvs.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->triangles.size() * sizeof(unsigned)),
                 mesh->triangles.data(), GL_STATIC_DRAW);
    return m_meshes[mesh.get()] = buffers;
}

// Meshes their owners let go of.
void SceneRenderer::dropUnusedMeshes()
{
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        if (it->second.mesh.expired()) {
            glDeleteBuffers(1, &it->second.vertices);
            glDeleteBuffers(1, &it->second.indices);
            it = m_meshes.erase(it);
        } else {
            ++it;
        }
    }
}
