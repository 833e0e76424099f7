#pragma once

#include "maps/globe/SceneObject.h"

#include <QString>

// Builds the earth model from a world picture: the picture read as RGB24
// into a texture, a texture shader over it, and the unit sphere. Runs on a
// background queue; touches nothing but its arguments. Every refusal is a
// log line naming the file, and the model is then the sphere without a
// picture.
class GlobeTextureLoader
{
public:
    struct Request
    {
        QString path;         // the picture file
        QString fileName;     // as the log names it
        int width = 1024;     // the texture's size: the picture is scaled to it
        int height = 512;
        bool wantMipMaps = false;
    };

    // The texture of the picture; none when it is refused.
    static SceneTexturePtr createTextureFromFile(const Request &request);
    // The earth model: the texture shader (when there is a texture), a
    // translation by (0, 0, 0) and the unit sphere; u and v from 0 to 1.
    static SceneObjectPtr newEarthModel(const SceneTexturePtr &texture);
    // The sphere of the earth model, also the one that picking aims at.
    static SceneEllipsoidData unitSphere();
};
