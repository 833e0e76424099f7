// The renderer's pixmap markers: pictures packed into shared pages and the
// frame's markers drawn a page at a time.

#include "maps/globe/SceneRenderer.h"

#include "maps/globe/SceneShaders.h"
#include "platform/DebugLog.h"

#include <QOpenGLShaderProgram>
#include <algorithm>
#include <cmath>

namespace {

// Side in pixels of an ordinary page. atlasEntryFor makes a page larger for a picture that needs
// it and smaller where GL's texture limit is lower.
constexpr int atlasPageSize = 2048;
constexpr int atlasGap = 1; // a clear pixel right of and below each picture
// Markers in one draw at most: a frame's thousands of labels go to the
// rasterizer in a few parts, each rasterized while the next is prepared.
constexpr std::size_t markersPerDraw = 512;

} // namespace

// Queues one textured quad, measured in whole pixels from the projected anchor, and draws nothing
// itself: the quad waits in m_markerCorners and m_markerUvs until flushMarkers. A position without
// a window point, a null picture or an empty pane adds nothing.
void SceneRenderer::drawMarker(const QVector3D &position, int xOffset, int yOffset, const QImage &picture,
                               const DrawState &state)
{
    const std::optional<QVector3D> anchor = windowPoint(state.model.map(position));
    if (!isReady() || !anchor || picture.isNull() || m_frame.pane.isEmpty())
        return;
    // Lines and rings queued earlier must reach the target first, or they would be drawn over this
    // marker. drawRing and drawMesh flush the markers for the same reason.
    flushLinesAndRings();
    const AtlasEntry *entry = atlasEntryFor(picture);
    if (!entry)
        return;
    // One draw binds one page, so a marker from another page closes the batch, as does a full one.
    // After a flush m_markerPage is -1, so the first marker of a batch also comes through here,
    // with nothing to draw.
    if (entry->page != m_markerPage || m_markerCorners.size() / 4 >= markersPerDraw)
        flushMarkers();
    m_markerPage = entry->page;
    const float width = float(m_frame.pane.width());
    const float height = float(m_frame.pane.height());
    // Rounding the anchor down keeps picture pixels on screen pixels, so nearest filtering copies
    // them unblurred: an anchor at 100.7 with an offset of -8 starts at 92.
    const float left = std::floor(anchor->x()) + float(xOffset);
    const float top = std::floor(anchor->y()) + float(yOffset);
    const float depth = anchor->z() * 2.0f - 1.0f;
    // Pane rows count downwards and device coordinates upwards, hence the flipped y: in a pane of
    // 800 by 600 the point (200, 150) becomes (-0.5, 0.5).
    const auto ndc = [&](float x, float y) { return QVector3D(x / width * 2.0f - 1.0f, 1.0f - y / height * 2.0f, depth); };
    const float right = left + float(picture.width());
    const float bottom = top + float(picture.height());
    // Corners run top left, top right, bottom right, bottom left. The texture coordinates below
    // must keep that order and count, since one index picks from both arrays.
    m_markerCorners.insert(m_markerCorners.end(), {ndc(left, top), ndc(right, top), ndc(right, bottom), ndc(left, bottom)});
    const float pageSize = float(m_atlasPages[std::size_t(entry->page)].size);
    // Divided by the page's own size, as pages can differ: a picture 32 wide at 512 in a page of
    // 2048 spans 0.25 to 0.265625.
    const float u0 = float(entry->place.left()) / pageSize;
    const float v0 = float(entry->place.top()) / pageSize;
    const float u1 = float(entry->place.left() + entry->place.width()) / pageSize;
    const float v1 = float(entry->place.top() + entry->place.height()) / pageSize;
    m_markerUvs.insert(m_markerUvs.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
}

// One draw for the waiting markers, in the order they came, so a later one
// still covers an earlier.
void SceneRenderer::flushMarkers()
{
    if (!isReady() || m_markerCorners.empty() || m_markerPage < 0) {
        m_markerCorners.clear();
        m_markerUvs.clear();
        return;
    }
    const std::size_t quads = m_markerCorners.size() / 4;
    // The index list only grows, to the largest batch so far, and is reused after that. Quad 1
    // takes corners 4 to 7 as 4, 5, 6 and 4, 6, 7.
    for (auto quad = unsigned(m_markerTriangles.size() / 6); quad < quads; ++quad) {
        const unsigned a = quad * 4;
        m_markerTriangles.insert(m_markerTriangles.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
    }
    DrawState flat;
    flat.lit = false;
    // The corners run clockwise on screen, which GL by default counts as a back face, so culling
    // would remove the markers.
    flat.cullBackFaces = false;
    flat.antiAliasLines = false;
    applyState(flat, use(SceneShaders::Kind::markers));
    // drawMesh switches blending off for filled surfaces, so it is set again here. The pages hold
    // colours not multiplied by alpha, which this blend function expects.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_atlasPages[std::size_t(m_markerPage)].id);
    glEnableVertexAttribArray(positionAttribute);
    // These pointers lead into the vectors themselves, which needs no array buffer bound and the
    // vectors unchanged until the draw call below has read them.
    glVertexAttribPointer(positionAttribute, 3, GL_FLOAT, GL_FALSE, 0, m_markerCorners.data());
    glEnableVertexAttribArray(uvAttribute);
    glVertexAttribPointer(uvAttribute, 2, GL_FLOAT, GL_FALSE, 0, m_markerUvs.data());
    glDisableVertexAttribArray(normalAttribute);
    glDisableVertexAttribArray(colourAttribute);
    // The count comes from the waiting quads, not from the index list, which may be longer.
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, m_markerTriangles.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    handOver(quads * 2);
    m_markerCorners.clear();
    m_markerUvs.clear();
    m_markerPage = -1;
}

// A picture's place in the pages, packed on first use; none when it is
// larger than the largest texture GL takes.
const SceneRenderer::AtlasEntry *SceneRenderer::atlasEntryFor(const QImage &picture)
{
    // Qt changes an image's cacheKey when its pixels change, so an altered picture is packed anew,
    // while copies sharing the same pixels find the same entry.
    const auto found = m_atlas.find(picture.cacheKey());
    if (found != m_atlas.end()) {
        found->second.lastUsedFrame = m_frameNumber;
        return &found->second;
    }
    const int w = picture.width() + atlasGap;
    const int h = picture.height() + atlasGap;
    AtlasPage *page = m_atlasPages.empty() ? nullptr : &m_atlasPages.back();
    // Pictures fill a shelf from left to right, and the next shelf starts below the tallest one.
    // With shelfRight at 2030, a picture 32 wide needs 33 and would end at 2063, past 2048, so it
    // starts a new shelf.
    if (page && page->shelfRight + w > page->size) {
        page->shelfTop += page->shelfHeight;
        page->shelfHeight = 0;
        page->shelfRight = 0;
    }
    if (!page || page->shelfRight + w > page->size || page->shelfTop + h > page->size) {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        // A picture 3000 wide gets a page of 3001 if GL allows that much. The gap counts towards
        // the limit.
        const int size = std::min(int(largest), std::max({atlasPageSize, w, h}));
        if (w > size || h > size) {
            debugLog(QStringLiteral("SceneRenderer:marker %1x%2 larger than %3").arg(picture.width()).arg(picture.height()).arg(largest));
            return nullptr;
        }
        // A marker waiting for its draw keeps its page; a new page only adds.
        AtlasPage fresh;
        fresh.size = size;
        // Without data the new texture's contents would be undefined, and the gaps must be
        // transparent. The product is taken in qsizetype because a large side squared, times four,
        // overflows int.
        const QByteArray clear(qsizetype(size) * size * 4, '\0');
        glGenTextures(1, &fresh.id);
        glBindTexture(GL_TEXTURE_2D, fresh.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.constData());
        // GL's default minifying filter wants mipmaps, which these pages lack, and the texture
        // would count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_atlasPages.push_back(fresh);
        page = &m_atlasPages.back();
    }
    AtlasEntry entry;
    entry.page = int(m_atlasPages.size()) - 1;
    entry.place = QRect(page->shelfRight, page->shelfTop, picture.width(), picture.height());
    entry.lastUsedFrame = m_frameNumber;
    page->shelfRight += w;
    page->shelfHeight = std::max(page->shelfHeight, h);
    // Four bytes a pixel leave no padding between rows, so the image's memory matches the unpack
    // alignment of 4 set below.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    glBindTexture(GL_TEXTURE_2D, page->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, entry.place.x(), entry.place.y(), rgba.width(), rgba.height(), GL_RGBA,
                    GL_UNSIGNED_BYTE, rgba.constBits());
    glBindTexture(GL_TEXTURE_2D, 0);
    m_atlasLiveArea += qint64(entry.place.width()) * entry.place.height();
    return &(m_atlas[picture.cacheKey()] = entry);
}

// Deletes the textures, so the GL context must be current. Markers still waiting are not drawn:
// with the page at -1 the next flushMarkers discards them.
void SceneRenderer::dropAtlas()
{
    for (AtlasPage &page : m_atlasPages)
        glDeleteTextures(1, &page.id);
    m_atlasPages.clear();
    m_atlas.clear();
    m_atlasDeadArea = 0;
    m_atlasLiveArea = 0;
    m_markerPage = -1;
}
