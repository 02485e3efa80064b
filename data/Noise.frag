#version 120
// Surface shading with solid noise, fragment part.
//
// u_flagLighting 0: the plain colour (outlines). 1: the colour lit by lights
// 0 and 1 as the fixed-function pipeline would (colour material tracking the
// diffuse colour), and with u_flagNoise 1 its brightness modulated by eight
// octaves of noise of the object-space position: octave k (k = 0..7, frequency
// BaseFrequency * 2^k) is weighted by channel k of the two weight volumes
// (u_texWeight0 holds the weights of octaves 0..3 as RGBA, u_texWeight1 those of
// octaves 4..7), sampled at the same position. u_time is the fourth noise
// coordinate, so a running time animates the pattern.
//
// Compiled with NOISE_FREE defined (the program's drawing with the noise
// off), the noise is left out: a software rasteriser would otherwise compute
// it for every fragment, the branch not taken included.

uniform float u_time;
uniform int u_flagNoise;
uniform int u_flagLighting;
uniform sampler3D u_texWeight0;
uniform sampler3D u_texWeight1;

varying vec3 v_objectPosition;
varying vec3 v_eyePosition;
varying vec3 v_eyeNormal;

#ifndef NOISE_FREE
// From the noise library (it reads permTexture and gradTexture).
float noise(vec4 P);
float snoise(vec4 P);
#endif

const float BaseFrequency = 2.0;
// Brightness change per unit of weighted noise.
const float NoiseContrast = 2.0;

vec3 lightContribution(int i, vec3 n, vec3 viewDir)
{
    vec4 position = gl_LightSource[i].position;
    vec3 l = normalize(position.xyz - position.w * v_eyePosition);
    float diffuse = max(dot(n, l), 0.0);
    vec3 colour = gl_LightSource[i].ambient.rgb * gl_FrontMaterial.ambient.rgb +
                  gl_LightSource[i].diffuse.rgb * gl_Color.rgb * diffuse;
    if (diffuse > 0.0) {
        float highlight = max(dot(n, normalize(l + viewDir)), 0.0);
        colour += gl_LightSource[i].specular.rgb * gl_FrontMaterial.specular.rgb *
                  pow(highlight, max(gl_FrontMaterial.shininess, 1.0));
    }
    return colour;
}

#ifndef NOISE_FREE
// Sum over the octaves of weight times noise; classic noise for the low
// octaves, simplex noise for the high ones.
float weightedNoise(vec3 p)
{
    vec4 w0 = texture3D(u_texWeight0, p);
    vec4 w1 = texture3D(u_texWeight1, p);
    vec3 q = p * BaseFrequency;
    float sum = w0.r * noise(vec4(q, u_time)) + w0.g * noise(vec4(2.0 * q, u_time)) +
                w0.b * noise(vec4(4.0 * q, u_time)) + w0.a * noise(vec4(8.0 * q, u_time));
    sum += w1.r * snoise(vec4(16.0 * q, u_time)) + w1.g * snoise(vec4(32.0 * q, u_time)) +
           w1.b * snoise(vec4(64.0 * q, u_time)) + w1.a * snoise(vec4(128.0 * q, u_time));
    return sum;
}
#endif

void main()
{
    if (u_flagLighting == 0) {
        gl_FragColor = gl_Color;
        return;
    }
    vec3 n = normalize(v_eyeNormal);
    vec3 viewDir = normalize(-v_eyePosition);
    vec3 colour = gl_FrontLightModelProduct.sceneColor.rgb + lightContribution(0, n, viewDir) +
                  lightContribution(1, n, viewDir);
#ifndef NOISE_FREE
    if (u_flagNoise == 1)
        colour *= max(1.0 + NoiseContrast * weightedNoise(v_objectPosition), 0.0);
#endif
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0), gl_Color.a);
}
