/*
 * Holds the GLSL text for five kinds of drawing: lit surfaces, their depth from the sun, the sky,
 * particles and the flat interface. Attribute locations and uniform names here form the contract
 * with the code that fills them, so a change on one side needs the same change on the other. The
 * lit and depth vertex shaders agree on position, model matrix and joints, which lets one vertex
 * layout feed both. The depth pass has to run before the lit pass, which compares against its map,
 * and particles need the depth of the scene already drawn behind them.
 */
#pragma once

// GLSL 3.30 core sources of the renderer's programs.
namespace gl_shaders {

// Places a vertex in the world and hands its position and normal on for lighting. A mat4 attribute
// fills four locations, so aModel takes 4 to 7 and the joints start at 8. Joint indices must stay
// below 64 and the four weights should sum to 1, because nothing divides by w before vWorld is
// taken. For a model stretched by 2 along x, the normal (1, 1, 0) is divided by (4, 1, 1) and
// multiplied back to (0.5, 1, 0), tilting away from the stretch. The floor of 1e-12 keeps a model
// scaled to nothing from dividing by zero.
inline const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 aModel;
#ifdef SKINNED
layout(location = 8) in uvec4 aJoints;
layout(location = 9) in vec4 aWeights;
layout(std140) uniform Joints { mat4 uJoints[64]; };  // bind space to the object's space
#endif
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
#ifdef SKINNED
    mat4 skin = uJoints[aJoints.x] * aWeights.x + uJoints[aJoints.y] * aWeights.y +
                uJoints[aJoints.z] * aWeights.z + uJoints[aJoints.w] * aWeights.w;
    vec4 local = skin * vec4(aPos, 1.0);
    vec3 localNormal = mat3(skin) * aNormal;  // bones turn and scale evenly
#else
    vec4 local = vec4(aPos, 1.0);
    vec3 localNormal = aNormal;
#endif
    vec4 world = aModel * local;
    vWorld = world.xyz;
    // The inverse transpose of a turn-and-scale matrix: each column divided by its squared length.
    mat3 m = mat3(aModel);
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (localNormal / max(s2, vec3(1e-12)));
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

// Sums ambient, sun and up to 16 lamps, then adds wet sheen and finally fog, so fog also covers
// emissive light and reflections. uSunDir points from the sun towards the scene, hence its
// negations, and must have unit length. A lamp's range must be above zero, as distance is divided
// by it: halfway out, x is 0.5, the window squared is about 0.88 and the falloff 0.88 / 7.25, or
// 0.12. Halving x for the mirror image lets it show out to twice the range. uVertexAlpha
// multiplies all four channels, so setting uVertexColor as well applies the vertex colour twice.
inline const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform int uVertexAlpha;
uniform int uVertexColor;
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPos[16];    // xyz metres, w range
uniform vec4 uLightColor[16];  // rgb times intensity, w cosine of the half cone (-1: all round)
uniform vec3 uLightDir[16];
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uEye;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;    // world to the map's clip space
uniform float uShadowTexel;    // metres a texel spans
uniform float uShadowDistance; // metres from the eye where shadows end
uniform float uShadowStrength;
uniform float uWet;            // 0..1: how wet this surface is (rain on a wettable material)
uniform vec3 uSkyReflect;      // what a wet surface mirrors at a grazing angle
out vec4 fragColor;
float hash2(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
// Smooth value noise, 0..1 with features one unit across.
float noise2(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float low = mix(hash2(i), hash2(i + vec2(1, 0)), f.x);
    float high = mix(hash2(i + vec2(0, 1)), hash2(i + vec2(1, 1)), f.x);
    return mix(low, high, f.y);
}
// A light mirrored in a wet surface: rippled water smears it into a streak towards the eye, narrow
// sideways and long in depth. 1 where the mirror image is, falling off around it.
float glint(vec3 toLight, vec3 n, vec3 toEye) {
    vec3 d = toLight - reflect(-toEye, n);
    vec3 side = cross(n, toEye);
    float s = length(side);
    side = s > 1e-4 ? side / s : vec3(1, 0, 0);
    float across = dot(d, side) / 0.045;
    float along = length(d - side * dot(d, side)) / 0.45;
    return exp(-across * across - along * along);
}
// Share of the sun's light that reaches this point: 1 in the open, 0 in full shadow.
float sunShadow(vec3 n, float facing) {
    if (uShadows == 0 || facing <= 0.0) return 1.0;
    float fade = smoothstep(uShadowDistance * 0.8, uShadowDistance, length(vWorld - uEye));
    if (fade >= 1.0) return 1.0;
    // Looked up a little off the surface, further where the sun grazes it, so no surface shadows itself.
    vec3 p = vWorld + n * uShadowTexel * (1.0 + 2.0 * (1.0 - facing));
    vec4 s = uShadowMatrix * vec4(p, 1.0);
    vec3 c = s.xyz / s.w * 0.5 + 0.5;
    if (c.z >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    // 3 x 3 taps, each a blend of 2 x 2 texels; where the four corners agree (wholly in the open or
    // wholly in shadow, most of the picture) the other five are not needed.
    float corners = texture(uShadowMap, vec3(c.xy + vec2(-1, -1) * texel, c.z)) +
                    texture(uShadowMap, vec3(c.xy + vec2(1, -1) * texel, c.z)) +
                    texture(uShadowMap, vec3(c.xy + vec2(-1, 1) * texel, c.z)) +
                    texture(uShadowMap, vec3(c.xy + vec2(1, 1) * texel, c.z));
    float lit = corners * 0.25;
    if (corners > 0.0 && corners < 4.0) {
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
                if (x == 0 || y == 0) corners += texture(uShadowMap, vec3(c.xy + vec2(x, y) * texel, c.z));
        lit = corners / 9.0;
    }
    return mix(mix(1.0, lit, uShadowStrength), 1.0, fade);
}
void main() {
    vec4 base = uColor;
    if (uHasTexture == 1) base *= texture(uTexture, vUv);
    if (uVertexAlpha == 1) base *= vColor;
    if (uVertexColor == 1) base.rgb *= vColor.rgb;
    vec3 n = normalize(vNormal);
    float facing = dot(n, -uSunDir);
    float shadow = sunShadow(n, facing);
    vec3 light = uAmbient + uSunColor * max(facing, 0.0) * shadow;
    // Water stands on what faces up, more in some places (puddles) than others.
    float wet = 0.0;
    vec3 toEye = vec3(0.0);
    vec3 sheen = vec3(0.0);
    if (uWet > 0.0) {
        float puddles = smoothstep(0.3, 0.7, noise2(vWorld.xz * 0.3));
        wet = uWet * smoothstep(0.6, 0.9, n.y) * mix(0.55, 1.0, puddles);
        toEye = normalize(uEye - vWorld);
        sheen = uSunColor * shadow * glint(-uSunDir, n, toEye);
    }
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        // Inverse square beyond a fifth of the range, faded to zero at the range (Light::falloff).
        float x = dist / uLightPos[i].w;
        float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
        float fall = window * window / (1.0 + 25.0 * x * x);
        float cone = 1.0;
        float edge = uLightColor[i].w;
        if (edge > -1.0) cone = smoothstep(edge, mix(edge, 1.0, 0.2), dot(-l, uLightDir[i]));
        light += uLightColor[i].rgb * max(dot(n, l), 0.0) * fall * cone;
        if (wet > 0.0) {
            // A mirror image is seen from further away than the light reaches.
            float far = x * 0.5;
            float reach = clamp(1.0 - far * far * far * far, 0.0, 1.0);
            sheen += uLightColor[i].rgb * reach * reach * cone * glint(l, n, toEye);
        }
    }
    if (wet > 0.0) base.rgb *= 1.0 - 0.5 * wet;
    vec3 c = base.rgb * light + uEmissive;
    if (wet > 0.0) {
        float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, toEye), 0.0), 5.0);
        c += wet * (0.25 * sheen + uSkyReflect * fresnel);
    }
    if (uFog == 1) {
        float f = clamp((length(vWorld - uEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, base.a);
}
)";

// Depth only, for the sun's shadow map.
inline const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;
#ifdef SKINNED
layout(location = 8) in uvec4 aJoints;
layout(location = 9) in vec4 aWeights;
layout(std140) uniform Joints { mat4 uJoints[64]; };
#endif
uniform mat4 uViewProj;
void main() {
#ifdef SKINNED
    mat4 skin = uJoints[aJoints.x] * aWeights.x + uJoints[aJoints.y] * aWeights.y +
                uJoints[aJoints.z] * aWeights.z + uJoints[aJoints.w] * aWeights.w;
    gl_Position = uViewProj * (aModel * (skin * vec4(aPos, 1.0)));
#else
    gl_Position = uViewProj * (aModel * vec4(aPos, 1.0));
#endif
}
)";

// The same program bending the mesh by its joints: the version line, then this, then the source.
inline const char* kSkinnedDefine = "#define SKINNED 1\n";

// Empty because the depth value is written by the pipeline itself and the shadow framebuffer has
// no colour buffer. As nothing is discarded, each triangle casts a solid shadow, whatever the
// alpha of its material.
inline const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Covers the screen with one oversized triangle made from gl_VertexID alone, so it needs a draw of
// three vertices and no vertex data. IDs 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3); the parts
// beyond 1 are clipped away, and no diagonal seam crosses the picture. A depth of 0.999 lies just
// inside the far plane, so the sky passes a less-than test against a depth buffer cleared to 1.
inline const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.999, 1.0);
}
)";

// Turns each pixel into a view direction by unprojecting its point on the far plane and
// subtracting the eye, so uInvViewProj and uEye must belong to the same camera. The height h picks
// the gradient: at 0.25 the colour is about 44% zenith, and below the horizon it is fully ground
// by -0.15. uSunSize is an angle in radians and must be above zero; the disc is solid within 85%
// of it, with a faint halo beyond. The clamp stops rounding past 1 from making acos undefined.
// With uStars at 1, roughly one cell in 250 holds a star, dimmed near the horizon.
inline const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uStars;
out vec4 fragColor;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(uHorizon, uZenith, pow(h, 0.6)) : mix(uHorizon, uGround, smoothstep(0.0, 0.15, -h));
    float toSun = acos(clamp(dot(dir, -uSunDir), -1.0, 1.0));
    c += uSunColor * (1.0 - smoothstep(uSunSize * 0.85, uSunSize, toSun));
    c += uSunColor * 0.2 * exp(-toSun * 5.0);
    if (uStars > 0.0 && h > 0.0) {
        vec3 cell = floor(dir * 240.0);
        if (hash(cell) > 1.0 - 0.004 * uStars) c += vec3(0.8) * smoothstep(0.0, 0.2, h);
    }
    fragColor = vec4(c, 1.0);
}
)";

// Expects quad corners already placed in world space, since only the view-projection is applied
// here. With a perspective projection, clip w is the distance along the view axis, the same
// measure the fragment shader recovers from the depth buffer, so the two can be subtracted.
// Softness is half the particle's size but at least 0.05, which also keeps the later division away
// from zero. A puff of size 1 has softness 0.5, so where the scene lies 0.2 behind it, it shows at
// 0.4 of its opacity.
inline const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSize;
layout(location = 4) in float aStreak;  // 1: a streak, 0: a round puff
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vDistance;  // metres in front of the camera
out float vSoftness;  // metres
out float vStreak;
void main() {
    vUv = aUv;
    vStreak = aStreak;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vDistance = gl_Position.w;
    vSoftness = max(aSize * 0.5, 0.05);
}
)";

// Soft particles: a puff fades where the scene behind it is close, so it never shows the straight
// line where its flat quad cuts the ground or a wall.
inline const char* kParticleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vDistance;
in float vSoftness;
in float vStreak;
uniform sampler2D uDepth;  // the scene's depth, window sized
uniform vec2 uDepthToDistance;  // the projection's [2][2] and [3][2]
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float depth = texelFetch(uDepth, ivec2(gl_FragCoord.xy), 0).r;
    float scene = uDepthToDistance.y / (depth * 2.0 - 1.0 + uDepthToDistance.x);
    float soft = depth >= 1.0 ? 1.0 : clamp((scene - vDistance) / vSoftness, 0.0, 1.0);
    // A streak is soft across and tapers at both ends (u across, v along it); one passing right by
    // the camera would fill the view, so it fades out close up.
    float shape = vStreak > 0.5 ? (1.0 - smoothstep(0.2, 1.0, abs(vUv.x * 2.0 - 1.0))) *
                                      smoothstep(0.0, 0.3, vUv.y) * smoothstep(0.0, 0.3, 1.0 - vUv.y) *
                                      smoothstep(0.5, 2.5, vDistance)
                                : 1.0 - smoothstep(0.5, 1.0, r);
    fragColor = vec4(vColor.rgb, vColor.a * shape * soft);
}
)";

// Maps positions measured from the top left with y downwards to clip space, where y points up. On
// an 800 by 600 screen, (200, 150) becomes (-0.5, 0.5). uScreen must use the same units as aPos
// and have no zero side. Each vertex gets depth 0, so the shader gives overlapping items no order
// of their own.
inline const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Mode 1 reads only the red channel and scales alpha with it, so a single-channel image can be
// drawn in whatever colour the vertices carry: alpha 0.5 over coverage 0.5 gives 0.25. Its rgb is
// not multiplied by alpha, which suits blending by source alpha. Mode 2 tints all four channels.
inline const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uMode;  // 0 plain colour, 1 coverage image, 2 colour image
uniform sampler2D uImage;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uMode == 1) c.a *= texture(uImage, vUv).r;
    if (uMode == 2) c *= texture(uImage, vUv);
    fragColor = c;
}
)";

}  // namespace gl_shaders
