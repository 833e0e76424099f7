// The earth texture: chosen by the resolution pop-up, built off the main
// thread, handed to the main queue, dropped when the globe goes quiet.

#include "maps/globe/Quesa3DView.h"

#include "maps/MapImageTable.h"
#include "maps/MapViewHost.h"
#include "maps/globe/GlobeTextureLoader.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

void Quesa3DView::loadMapIfNeeded()
{
    if (m_currentMapIndex == m_selectedResolution)
        return;
    // The old picture goes before the new one is read, so two large
    // textures are never held together.
    m_earthModel.reset();
    m_currentMapIndex = m_selectedResolution;
    const MapImageTable::Choice choice = MapImageTable::choiceForIndex(m_currentMapIndex);
    m_mapImageWidth = int(choice.width);
    GlobeTextureLoader::Request request;
    request.path = MapImageTable::imagePath(m_host.mapImagesFolder(), choice);
    request.fileName = QStringLiteral("/") + choice.name + QStringLiteral(".jpg");
    request.width = int(choice.width);
    request.height = int(choice.height);
    request.wantMipMaps = m_wantMipMaps;
    debugLog(QStringLiteral("3D:loadMapIfNeeded:[%1] wantMipMaps:%2")
                 .arg(request.fileName, m_wantMipMaps ? QStringLiteral("YES") : QStringLiteral("NO")));
    m_majorUpdate = true;
    const quint64 generation = ++m_loadGeneration;
    // The build touches only its request; the model it makes is handed to
    // the main queue, which alone sets it on the view.
    DispatchQueue::global(DispatchQueue::Priority::Background)->async([request, generation,
                                                                       guard = QPointer<Quesa3DView>(this)] {
        const SceneTexturePtr texture = GlobeTextureLoader::createTextureFromFile(request);
        SceneObjectPtr model = GlobeTextureLoader::newEarthModel(texture);
        DispatchQueue::main()->async([guard, generation, model = std::move(model)]() mutable {
            if (guard)
                guard->earthModelBuilt(generation, std::move(model));
        });
    });
}

// A load ends even when the globe went quiet meanwhile; only a load that a
// later one replaced is dropped.
void Quesa3DView::earthModelBuilt(quint64 generation, SceneObjectPtr model)
{
    if (generation != m_loadGeneration)
        return;
    if (!model)
        debugLog(QStringLiteral("QD3D->Failed MyNewEarthModel\n"));
    m_earthModel = std::move(model);
    m_majorUpdate = true;
    emit earthModelChanged();
    update();
}

void Quesa3DView::dumpMapIfLoaded()
{
    if (!m_earthModel)
        return;
    debugLog(QStringLiteral("3D:dumpMapIfLoaded"));
    m_earthModel.reset();
    m_currentMapIndex = -1;
}

bool Quesa3DView::hasTexture() const
{
    if (!m_earthModel)
        return false;
    const auto *group = std::get_if<SceneObject::DisplayGroup>(&m_earthModel->content());
    return group && !group->members.empty()
           && std::holds_alternative<SceneObject::TextureShader>(group->members.front()->content());
}
