#include "platform/anim/Skeleton.h"

#include "platform/model/GltfModel.h"
#include "platform/render/Mesh.h"

int Skeleton::find(const std::string& name) const {
    for (int i = 0; i < size(); ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

const SkeletalClip* SkinnedModel::findClip(const std::string& name) const {
    for (const SkeletalClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

std::shared_ptr<const SkinnedModel> SkinnedModel::build(const GltfModel&, std::string& error) {
    error = "skinned models are not read yet";
    return nullptr;
}

std::shared_ptr<const SkinnedModel> SkinnedModel::load(const std::filesystem::path& file,
                                                       std::string& error) {
    error = file.string() + ": skinned models are not read yet";
    return nullptr;
}
